// Quenmar drawing exports over QPainter (filled in by the drawing work).
#include "support/quenmar.h"
