// Quenmar's drawing exports with any coordinates, sizes, depths, ranges and steps from a caller, on a small image.
// None may overflow, read outside its memory or run on for a huge range.
#include <fuzzer/FuzzedDataProvider.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_check.h"
#include "support/quenmar.h"

using vendrox::fuzz::require;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QuenmarDC dc = &painter;
    auto next = [&input] { return input.ConsumeIntegral<int32_t>(); };
    // Logical units as on the screen, as on a printer page (about six device pixels each) or as the whole page
    // window on a small device.
    switch (input.ConsumeIntegralInRange<int>(0, 2)) {
    case 1:
        painter.scale(6.2, 6.2);
        break;
    case 2:
        painter.setWindow(0, 0, 800, 600);
        break;
    default:
        break;
    }

    while (input.remaining_bytes() > 0) {
        switch (input.ConsumeIntegralInRange<int>(0, 5)) {
        case 0: {
            const int32_t left = next(), top = next(), diameter = next();
            require(DoPaintCircle(dc, left, top, diameter, input.ConsumeIntegral<uint32_t>()) == 0, "circle");
            break;
        }
        case 1: {
            const int32_t left = next(), top = next(), width = next(), height = next();
            require(DoPaintRectangle(dc, left, top, width, height, input.ConsumeIntegral<uint32_t>()) == 0,
                    "rectangle");
            break;
        }
        case 2: {
            const int32_t left = next(), top = next(), width = next(), height = next();
            const QuenmarColor colour = input.ConsumeIntegral<uint32_t>();
            require(DoPaintFrame3D(dc, left, top, width, height, colour, next()) == 0, "frame");
            break;
        }
        case 3: {
            const int32_t left = next(), top = next(), width = next(), height = next();
            const int32_t first = next(), last = next(), step = next();
            const int32_t column = cDoBackgroundGrid(dc, left, top, width, height, first, last, step, next());
            if (step <= 0)
                require(column == 0, "a grid without a positive step draws nothing");
            break;
        }
        case 4: {
            const int32_t y = next(), left = next(), right = next(), draw = next(), indent = next();
            const std::string text = input.ConsumeRandomLengthString(200);
            const int32_t below = cDoTextOut(dc, y, text.c_str(), left, right, draw, indent);
            require(below >= y || y > INT32_MAX - 100000, "text lines go downward");
            break;
        }
        case 5:
            require(CDoCheckResolution(&image) == 32, "the image's depth");
            break;
        }
    }
    return 0;
}
