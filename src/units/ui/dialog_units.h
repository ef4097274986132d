#pragma once
// Dialog units of the unit controls' dialogs: a quarter of the dialog font's
// average character width across, an eighth of its height down.

#include <QFont>
#include <QFontMetrics>
#include <QRect>

namespace quella {

class DialogUnits {
public:
    explicit DialogUnits(const QFont& font)
    {
        const QFontMetrics fm(font);
        const int width = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
        baseX_ = (width / 26 + 1) / 2;
        baseY_ = fm.height();
        if (baseX_ < 1) baseX_ = 1;
        if (baseY_ < 1) baseY_ = 1;
    }
    int x(int dlu) const { return dlu * baseX_ / 4; }
    int y(int dlu) const { return dlu * baseY_ / 8; }
    QRect rect(int left, int top, int width, int height) const { return QRect(x(left), y(top), x(width), y(height)); }

private:
    int baseX_ = 6;
    int baseY_ = 13;
};

}  // namespace quella
