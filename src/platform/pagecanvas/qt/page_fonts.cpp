/*
 * Maps report face names to Qt fonts sized in twips and measures text with them. The constructor
 * loads the Liberation files into the application's font database. Font resolves a face through
 * Family, which remembers what Resolve answers, and the metrics class builds its faces from Font,
 * so text is measured with the same settings it is drawn with. Both caches are filled from const
 * methods without a lock.
 */
#include "platform/pagecanvas/qt/page_fonts.h"

#include <QByteArray>
#include <QFontDatabase>
#include <QStringList>

#include <cmath>
#include <cstddef>
#include <string>

#include "platform/files/safe_files.h"

namespace quella::pagecanvas {

namespace {

constexpr std::size_t kFontFileMaxBytes = std::size_t{16} << 20;
// Tried in order: the first folder that gives at least one usable font ends the search, so the
// files of two folders are not mixed.
const char* const LiberationFolders[] = {
    "/usr/share/fonts/truetype/liberation2/",
    "/usr/share/fonts/truetype/liberation/",
};
const char* const LiberationFiles[] = {
    "LiberationSans-Regular.ttf",
    "LiberationSans-Bold.ttf",
    "LiberationSans-Italic.ttf",
    "LiberationSans-BoldItalic.ttf",
};

}  // namespace

PageFonts::PageFonts()
{
    if (QFontDatabase::families().contains("Liberation Sans")) liberation_ = true;
    for (const char* folder : LiberationFolders) {
        bool loaded = false;
        for (const char* file : LiberationFiles) {
            // Read as every file is, then handed over as bytes.
            std::string bytes;
            // A file that cannot be read costs only its own style; the other styles are still
            // tried.
            if (!ReadWholeFile(std::string(folder) + file, bytes, kFontFileMaxBytes)) continue;
            const QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
            if (QFontDatabase::addApplicationFontFromData(data) >= 0) loaded = true;
        }
        if (loaded) {
            liberation_ = true;
            break;
        }
    }
}

QString PageFonts::Family(const std::string& face) const
{
    const QString name = QString::fromStdString(face).trimmed();
    // Keyed by the trimmed name with its case kept, so "Arial" and "arial" take two entries with
    // the same answer.
    auto it = families_.find(name);
    if (it == families_.end()) it = families_.emplace(name, Resolve(name)).first;
    return it->second;
}

QString PageFonts::Resolve(const QString& name) const
{
    // Decided before the database is asked, so even an installed Arial is not used.
    if (name.compare("Arial", Qt::CaseInsensitive) == 0 || name.isEmpty()) return "Liberation Sans";
    const QStringList families = QFontDatabase::families();
    if (families.contains(name, Qt::CaseInsensitive)) return name;
    // Bookman Old Style (the graph's tick numbers) is URW Bookman where it is missing.
    if (name.compare("Bookman Old Style", Qt::CaseInsensitive) == 0)
        for (const char* stand : {"URW Bookman", "URW Bookman L"})
            if (families.contains(stand, Qt::CaseInsensitive)) return stand;
    return "Liberation Sans";
}

QFont PageFonts::Font(const FontSpec& spec) const
{
    QFont f(Family(spec.name));
    // Points times 20 are twips: 9.75 gives 195 pixels. The floor of 1 is there because Qt takes
    // only sizes above zero.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(spec.size * 20))));
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    // TextWidth adds up single characters, so kerned drawing would no longer match the measured
    // width.
    f.setKerning(false);
    f.setStyleStrategy(QFont::PreferOutline);
    return f;
}

QtTextMetrics::Face& QtTextMetrics::FaceOf(const FontSpec& font) const
{
    auto key = std::make_tuple(font.name, font.size, font.bold, font.italic);
    auto it = cache_.find(key);
    if (it == cache_.end()) it = cache_.emplace(key, std::make_unique<Face>(fonts_.Font(font))).first;
    return *it->second;
}

double QtTextMetrics::TextWidth(const FontSpec& font, std::string_view text) const
{
    Face& face = FaceOf(font);
    double width = 0;
    auto advance = [&](char32_t c) { return face.metrics.horizontalAdvance(QString::fromUcs4(&c, 1)); };
    bool ascii = true;
    for (const char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    // In pure ASCII each byte is a character, so the text needs no decoding and the advances come
    // from an array.
    if (ascii) {
        for (const char c : text) {
            double& a = face.latin[static_cast<unsigned char>(c)];
            if (a < 0) a = advance(static_cast<char32_t>(c));
            width += a;
        }
        return width;
    }
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // Whole code points, so a character outside the BMP is measured once and not as two
    // surrogates.
    for (const char32_t c : s.toUcs4()) {
        auto it = face.advances.find(c);
        if (it == face.advances.end()) {
            it = face.advances.emplace(c, advance(c)).first;
        }
        width += it->second;
    }
    return width;
}

double QtTextMetrics::LineHeight(const FontSpec& font) const { return FaceOf(font).metrics.height(); }

double QtTextMetrics::Ascent(const FontSpec& font) const { return FaceOf(font).metrics.ascent(); }

}  // namespace quella::pagecanvas
