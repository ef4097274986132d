#pragma once
// The dropdown that a colour picker opens below itself: a grid of colour cells (20
// named colours, or 40 when expanded), an optional Auto button above, and Other...,
// Copy and Paste below. A press on a cell or on Auto reports that colour through
// ColorSelected; every closing raises ComboHelpFormUnload. One window per opening;
// it deletes itself after closing.
//
// Coordinates of the palette area are twips from its top-left corner, which is the
// window's client origin (inside a three-pixel dialog frame).

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <array>
#include <optional>
#include <vector>

#include "platform/forms/ole_color.h"

namespace quella {

class DialogService;

// What all colour pickers of the process share: the copied colour and the dialog
// service that runs the colour dialog. The program owns one and hands it to every
// picker.
class ColorPickerShared {
public:
    explicit ColorPickerShared(DialogService& dialogs) : dialogs_(dialogs) {}
    DialogService& dialogs() const { return dialogs_; }

    // "Nothing copied" is its own state: copying black makes Paste available.
    std::optional<OleColor> copiedColor() const { return copied_; }
    void setCopiedColor(OleColor c) { copied_ = c; }
    void clearCopiedColor() { copied_.reset(); }

private:
    DialogService& dialogs_;
    std::optional<OleColor> copied_;
};

// Items FindItemAt reports besides a cell number.
namespace SelectorItem {
constexpr int None = -1;
constexpr int Other = -2;
constexpr int Auto = -3;
constexpr int Copy = -4;
constexpr int Paste = -5;
}  // namespace SelectorItem

class ColorSelector : public QWidget {
    Q_OBJECT
public:
    // Rectangles in twips of the palette area: left, top, right, bottom, edges included.
    struct TwipsRect {
        int left = 0, top = 0, right = 0, bottom = 0;
        bool contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
        friend bool operator==(const TwipsRect&, const TwipsRect&) = default;
    };
    // A label-button: its rectangle as left, top, width, height in twips.
    struct Label {
        QString text;
        int left = 0, top = 0, width = 0, height = 0;
        bool visible = true;
        bool enabled = true;
    };
    // The marking frame's four lines; each runs from (x1, y1) to (x2, y2), both ends drawn.
    struct Line {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        bool highlight = true;  // 3D highlight, else button shadow
    };

    explicit ColorSelector(ColorPickerShared& shared, QWidget* owner);
    ~ColorSelector() override;

    // Opens this (newly created) window for the control whose screen rectangle is
    // given in pixels.
    void OpenSelector(QWidget* owner, OleColor color, float left, float top, float right, float bottom, bool expanded,
                      bool showAuto);

    // Inspection, as the window shows it.
    int FindItemAt(int x, int y) const;
    int lastCell() const { return lastCell_; }
    int columns() const { return columns_; }
    OleColor cellColor(int i) const { return colors_.at(static_cast<std::size_t>(i)); }
    QString cellName(int i) const { return names_.at(static_cast<std::size_t>(i)); }
    TwipsRect cellRect(int i) const { return cellRects_.at(static_cast<std::size_t>(i)); }
    // The top-left corner of cell i's colour square, in twips.
    QPoint cellOrigin(int i) const;
    const Label& autoLabel() const { return lblAuto_; }
    const Label& otherLabel() const { return lblOther_; }
    const Label& copyLabel() const { return lblCopy_; }
    const Label& pasteLabel() const { return lblPaste_; }
    bool markingVisible() const { return markVisible_; }
    const std::array<Line, 4>& markingLines() const { return lines_; }  // left, top, right, bottom
    OleColor currentColor() const { return current_; }
    QSize clientSizeTwips() const { return QSize(clientW_, clientH_); }
    QSize clientSizePixels() const;
    int twipsX() const { return tx_; }
    int twipsY() const { return ty_; }
    // The window's client origin relative to its frame, in pixels.
    static constexpr int kFrame = 3;

    // The same steps a pointer movement, a press and a key take (X and Y in twips).
    void PointerMoved(double x, double y, Qt::MouseButtons buttons);
    void PointerPressed();
    bool KeyDown(int key);  // true when the key was handled

signals:
    void ColorSelected(int& argcolor);
    void ComboHelpFormUnload();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;

private:
    void load();
    void FillPalette();
    void LayoutPalette();
    void position();
    void MarkItem(int index);
    void MarkLabel(const Label& l);
    void MarkCurrentColor();
    void ChooseItem();
    void chooseOther();
    void CopyColor();
    void PasteColor();
    bool CanPaste() const;
    void raiseColor(OleColor c);
    void activated();
    void closeWindow();
    int labelHeightForText(const QString& text) const;
    QPoint toPixels(int x, int y) const;
    QPointF toTwips(const QPointF& localPixels) const;
    bool isNearLabel(const Label& l, int x, int y) const;

    ColorPickerShared& shared_;
    OleColor current_ = 0;
    OleColor opening_ = 0;
    int ctlLeft_ = 0, ctlTop_ = 0, ctlRight_ = 0, ctlBottom_ = 0;
    bool showAuto_ = false;
    bool expanded_ = false;
    int lastCell_ = 19;
    int columns_ = 4;
    std::vector<OleColor> colors_;
    std::vector<QString> names_;
    std::vector<TwipsRect> cellRects_;
    int pointerX_ = 0, pointerY_ = 0;
    int labelMargin_ = 45;
    bool overCell_ = false, overOther_ = false, overAuto_ = false, overCopy_ = false, overPaste_ = false;
    bool firstMoveHandled_ = false;
    bool firstMissSeen_ = false;
    Label lblAuto_, lblOther_, lblCopy_, lblPaste_;
    std::array<Line, 4> lines_{};
    bool markVisible_ = false;
    int clientW_ = 0, clientH_ = 0;
    int tx_ = 15, ty_ = 15;
    double tpx_ = 15, tpy_ = 15;
    bool closed_ = false;
    bool loaded_ = false;
};

}  // namespace quella
