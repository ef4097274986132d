#pragma once
// The colour picker control: a face showing the chosen colour (a swatch, or the
// word "Auto") beside a dropdown arrow. A click opens the colour selector dropdown
// below the control; a colour chosen there becomes Color and is reported with
// ColorSelected. CloseColorSelector follows every closing of the dropdown.
//
// Setting a property raises no event. MouseDown, MouseMove, MouseUp and Click are
// raised for every press, movement, release and click, locked or not, before the
// control's own handling. Event arguments are the control's own variables, passed
// by reference: connect directly.

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "components/ui/color_selector.h"
#include "platform/forms/ole_color.h"

namespace quella {

// The host's store of a placed control's settings, in the order they are written.
class PropertyBag {
public:
    // A key that was never written reads as nullopt.
    std::optional<QVariant> ReadProperty(const QString& key) const;
    void WriteProperty(const QString& key, const QVariant& value);
    const std::vector<std::pair<QString, QVariant>>& entries() const { return entries_; }

private:
    std::vector<std::pair<QString, QVariant>> entries_;
};

class ColorPicker : public QWidget {
    Q_OBJECT
public:
    explicit ColorPicker(ColorPickerShared& shared, QWidget* parent = nullptr);
    ~ColorPicker() override;

    OleColor Color() const { return color_; }
    void setColor(OleColor c);
    OleColor ControlBackColor() const { return backColor_; }
    void setControlBackColor(OleColor c);
    std::int16_t Appearance() const { return appearance_; }
    void setAppearance(std::int16_t a);  // 0 flat, 1 3D; clamped
    bool ShowAuto() const { return showAuto_; }
    void setShowAuto(bool on) { showAuto_ = on; }  // used at the next opening
    bool Locked() const { return locked_; }
    void setLocked(bool on);
    // The 40-colour grid instead of the 20 named colours; a persisted setting.
    bool ExpandedPallette() const { return expanded_; }
    void setExpandedPallette(bool on) { expanded_ = on; }
    std::int16_t MousePointer() const { return mousePointer_; }
    void setMousePointer(std::int16_t pointer);
    QPixmap MouseIcon() const { return mouseIcon_; }
    void setMouseIcon(const QPixmap& icon);
    // The native window handle, 0 while the control has none of its own.
    qintptr hWnd() const { return static_cast<qintptr>(internalWinId()); }

    // Opens the dropdown as a click does, without a Click event.
    void ShowColorSelector() { ToggleColorSelector(); }

    // Settings the host persists.
    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;

    // The open dropdown, or nullptr.
    ColorSelector* colorSelector() const { return cvColorSelect_; }
    bool isPressed() const { return pressed_; }
    // The face as last painted.
    const QImage& faceImage() const { return face_; }
    QSize faceSizeTwips() const { return QSize(faceW_, faceH_); }

signals:
    void MouseDown(std::int16_t& Button, std::int16_t& Shift, float& X, float& Y);
    void MouseMove(std::int16_t& Button, std::int16_t& Shift, float& X, float& Y);
    void MouseUp(std::int16_t& Button, std::int16_t& Shift, float& X, float& Y);
    void Click();
    void ColorSelected(int& argcolor);
    void CloseColorSelector();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void RefreshControl();
    // The face raised (as it rests) or pressed (while the left button holds it down).
    void DrawControl(bool locked, bool pressed = false);
    void ToggleColorSelector();
    bool IsInsideFace(float x, float y) const;
    void updateTwips();
    void onSelectorColor(int& argcolor);
    void onSelectorUnload();

    ColorPickerShared& shared_;
    OleColor color_ = systemColor(SystemColorIndex::ButtonFace);
    OleColor backColor_ = systemColor(SystemColorIndex::ButtonFace);
    std::int16_t appearance_ = 1;
    bool showAuto_ = false;
    bool locked_ = false;
    bool expanded_ = false;
    std::int16_t mousePointer_ = 0;
    QPixmap mouseIcon_;
    int faceW_ = 630, faceH_ = 315;
    bool paintingSuppressed_ = true;
    bool resizing_ = false;
    bool pressed_ = false;
    bool openAtPress_ = false;
    bool pressSeen_ = false;  // a press of ours precedes this release
    QColor lastBackground_;
    QImage face_;
    QPointer<ColorSelector> cvColorSelect_;
    double tpx_ = 15, tpy_ = 15;  // twips per pixel as the screen gives them
    int tx_ = 15, ty_ = 15;       // the same, rounded
};

}  // namespace quella
