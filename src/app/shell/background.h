#pragma once
// The main window's background: which of default colour, custom colour or a
// wallpaper picture, and where the picture is drawn. Geometry only; the
// window composes and paints.

#include "settings/ini_file_handler.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quella {

// The system colour of the application workspace (behind the data windows).
inline constexpr std::int32_t kAppWorkspaceColor = static_cast<std::int32_t>(0x8000000Cu);

struct BackgroundSettings {
    int mode = 0;  // 0 default colour, 1 custom colour, 2 wallpaper picture
    std::int32_t customColor = kAppWorkspaceColor;
    std::string pictureFile;
    std::int32_t surroundColor = kAppWorkspaceColor;
    int placement = 0;  // 0 centre, 1 tile, 2 stretch, 3 fit
};

BackgroundSettings ReadBackgroundSettings(const ProfileAccessorBase& settings);

struct DrawRect {
    double x, y, w, h;
};

struct WallpaperLayout {
    bool supported = true;  // false for a placement other than 0 to 3
    std::vector<DrawRect> rects;
};

// Where the picture (natural size w0 x h0) is drawn on a canvas W x H.
// `scale` is the target's width over the reference width (1 on the main
// window); `outerWidth` / `tileDivisor` bounds the smallest tile.
WallpaperLayout LayoutWallpaper(int placement, double W, double H, double w0, double h0, double scale,
                                double outerWidth, double tileDivisor);

}  // namespace quella
