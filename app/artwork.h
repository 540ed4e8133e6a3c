// The program's pictures, drawn once on first use: icon 208, start picture 218, strip 236, the band under the
// results, the logo and the small mark.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace vendrox {

QIcon programIcon();              // 208
const QPixmap& startPicture();    // 218, 1024 x 768
const QPixmap& stripPicture();    // 236, the decorative strip at the bottom of the entry screens
const QPixmap& bandPicture();     // 1024 x 67, under the results
const QPixmap& logoPicture();     // 975 x 266
const QPixmap& markPicture();     // 4 x 4

} // namespace vendrox
