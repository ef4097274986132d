#pragma once
// Picture box: a container that can be drawn on. Drawing goes to a kept image
// (as with AutoRedraw), so it survives repaints; coordinates are twips.

#include <QImage>
#include <string>

#include "platform/forms/control.h"

class QPainter;
class QPixmap;

namespace quella::forms {

class PictureBox : public Control, public Container {
public:
    PictureBox(Container& parent, std::string name, int index = -1);
    ControlKind kind() const override { return ControlKind::PictureBox; }
    QWidget* clientWidget() const override { return widget(); }
    Form* form() const override { return Control::form(); }

    // 0 none, 1 a single line.
    int BorderStyle() const { return border_; }
    void setBorderStyle(int style);
    void setPicture(const QPixmap& p);
    void clearPicture();

    // Drawing, in twips of the inner area.
    void Cls();
    void Line(double x1, double y1, double x2, double y2, Color c);
    void Box(double x1, double y1, double x2, double y2, Color c, bool filled);
    void Circle(double x, double y, double radius, Color c);
    // Writes text at CurrentX/CurrentY and moves CurrentY to the next line.
    void Print(const std::string& text);
    void PaintPicture(const QPixmap& p, double x, double y, double w = -1, double h = -1);
    double CurrentX() const { return currentX_; }
    double CurrentY() const { return currentY_; }
    void setCurrentX(double v) { currentX_ = v; }
    void setCurrentY(double v) { currentY_ = v; }
    double TextWidth(const std::string& text) const;
    // The kept drawing (for tests and printing).
    const QImage& image() const { return image_; }

    Event<> Paint{*this, "Paint"};
    Event<> Resize{*this, "Resize"};

protected:
    bool clickFromMouse() const override { return true; }

private:
    class Canvas;
    friend class Canvas;
    void ensureImage();
    void paintOn(QPainter& p);
    Canvas* canvas_;
    QImage image_;
    QImage picture_;
    int border_ = 1;
    double currentX_ = 0, currentY_ = 0;
};

}  // namespace quella::forms
