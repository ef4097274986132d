#pragma once
// Report fonts and their metrics. "Arial" is Liberation Sans, loaded from its
// files, so pages break alike on every machine; a face the system lacks falls
// back to it ("Bookman Old Style" to URW Bookman first, when that is installed).
// Metrics come from unhinted fonts sized in twips (1440 dpi).
#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include <array>
#include <map>
#include <memory>
#include <tuple>

#include "platform/pagecanvas/text_metrics.h"

namespace quella::pagecanvas {

class PageFonts {
public:
    PageFonts();
    // The Qt font for a report font, its pixel size in twips.
    QFont Font(const FontSpec& spec) const;
    // The family a face name is drawn with.
    QString Family(const std::string& face) const;
    // Whether Liberation Sans was found and loaded.
    bool HasLiberationSans() const { return liberation_; }

private:
    QString Resolve(const QString& face) const;
    bool liberation_ = false;
    // Faces resolved so far (the font database is asked once per face).
    mutable std::map<QString, QString> families_;
};

class QtTextMetrics final : public TextMetrics {
public:
    explicit QtTextMetrics(const PageFonts& fonts) : fonts_(fonts) {}
    double TextWidth(const FontSpec& font, std::string_view text) const override;
    double LineHeight(const FontSpec& font) const override;
    double Ascent(const FontSpec& font) const override;

private:
    // One font's metrics with the advances of the characters met so far.
    struct Face {
        explicit Face(const QFont& font) : metrics(font) { latin.fill(-1); }
        QFontMetricsF metrics;
        std::array<double, 256> latin;  // -1: not measured yet
        std::map<char32_t, double> advances;
    };
    Face& FaceOf(const FontSpec& font) const;
    const PageFonts& fonts_;
    // Per font, made on first use. Text is measured as the sum of its
    // characters' advances: kerning is off, so this is the shaped width.
    mutable std::map<std::tuple<std::string, double, bool, bool>, std::unique_ptr<Face>> cache_;
};

}  // namespace quella::pagecanvas
