/*
 * Reads the stored background settings, with a default for each absent key, and turns a placement
 * number into the rectangles a picture would fill. The layout only computes and paints nothing.
 */
#include "app/shell/background.h"

#include <algorithm>

namespace quella {

BackgroundSettings ReadBackgroundSettings(const ProfileAccessorBase& s)
{
    constexpr const char* sec = "Miscellaneous";
    BackgroundSettings b;
    b.mode = s.MyGetAppProfileInteger(sec, "WallpaperPictureOrColorOption", 0);
    b.customColor = s.MyGetAppProfileLong(sec, "WallpaperLastCustomColorSelected", kAppWorkspaceColor);
    b.pictureFile = s.MyGetAppProfileString(sec, "WallpaperPictureFilename", "");
    b.surroundColor = s.MyGetAppProfileLong(sec, "MostRecentBackgroundColorWhetherCustomOrDefault", kAppWorkspaceColor);
    b.placement = s.MyGetAppProfileInteger(sec, "WallPaperCenterTileStretchOrFit", 0);
    return b;
}

WallpaperLayout LayoutWallpaper(int placement, double W, double H, double w0, double h0, double scale,
                                double outerWidth, double tileDivisor)
{
    WallpaperLayout out;
    switch (placement) {
    case 0: {
        const double w = w0 * scale, h = h0 * scale;
        out.rects.push_back({(W - w) / 2, (H - h) / 2, w, h});
        break;
    }
    case 1: {
        // The floor keeps tiny pictures from producing huge numbers of tiles; a divisor of 0 or
        // less turns it off.
        const double minimum = tileDivisor > 0 ? outerWidth / tileDivisor : 0;
        const double tw = std::max(w0 * scale, minimum);
        const double th = std::max(h0 * scale, minimum);
        // A zero step would never advance the loops.
        if (tw > 0 && th > 0)
            for (double y = 0; y <= H; y += th)
                for (double x = 0; x <= W; x += tw) out.rects.push_back({x, y, tw, th});
        break;
    }
    case 2: out.rects.push_back({0, 0, W, H}); break;
    case 3: {
        // An empty area or picture yields no rectangle, yet still counts as supported.
        if (W <= 0 || H <= 0 || w0 <= 0 || h0 <= 0) break;
        double w, h;
        // The tighter side sets the size: 200 by 100 in 100 by 100 compares 1 < 2, giving 100 by
        // 50 at y 25.
        if (h0 / H < w0 / W) {
            w = W;
            h = h0 * W / w0;
        } else {
            h = H;
            w = w0 * H / h0;
        }
        out.rects.push_back({(W - w) / 2, (H - h) / 2, w, h});
        break;
    }
    default: out.supported = false; break;
    }
    return out;
}

}  // namespace quella
