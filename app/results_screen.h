// Screen 7: the results. Until the scoring and report pages are part of the program it shows the person header
// and says that the results cannot be computed.
#pragma once

#include "app/screens.h"

namespace vendrox {

class ResultsScreen : public Screen
{
    Q_OBJECT
public:
    ResultsScreen(MainWindow& window, AppContext& context);

    ScreenState state() const override { return ScreenState::Results; }
    void placeButtons(const QSize& client) override;
    void command(int number) override;

protected:
    void paint(QPainter& painter) override;
};

} // namespace vendrox
