// The program's pictures: icon 208, start picture 218, strip 236, the band under the results, the logo and the
// small mark. They are PNG files in resources/ (built into the program), drawn by vendrox-artwork
// (scripts/make-artwork) with the functions below.
#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

#include <vector>

namespace vendrox {

// One picture: its resource file name and how it is drawn.
struct ArtworkItem
{
    QString fileName; // in resources/images/
    QImage (*draw)();
};
const std::vector<ArtworkItem>& artworkItems();

QIcon programIcon(); // 208
// The program's icon drawn at size x size pixels (the desktop menu's icons, installed in several sizes).
QImage drawProgramIcon(int size);
inline constexpr int kDesktopIconSizes[] = {16, 24, 32, 48, 64, 128, 256};
const QPixmap& startPicture(); // 218, 1024 x 768
const QPixmap& stripPicture(); // 236, the decorative strip at the bottom of the entry screens
const QPixmap& bandPicture();  // 1024 x 67, under the results
const QPixmap& logoPicture();  // 975 x 266
const QPixmap& markPicture();  // 4 x 4

} // namespace vendrox
