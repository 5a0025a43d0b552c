// The 2D half of the content tool: "data/ui.zip" with the interface images, the plain
// splash image, the two bitmap fonts and the game's icon at each size.
#include "tools/content/Content.h"

#include "tools/content/Content2DFonts.h"
#include "tools/content/Content2DImages.h"

#include <cstdio>
#include <string>

bool makeUiImages(std::vector<NamedImage>& out)
{
    // Cleared first, so the vector holds exactly this list in the game's load order.
    out.clear();
    // Suffixes and looks are paired by index.
    const char* const states[4] = {"", "-hot", "-active", "-hot-active"};
    const WidgetLook looks[4] = {WidgetLook::Normal, WidgetLook::Hot, WidgetLook::Active,
                                 WidgetLook::HotActive};
    for (int i = 0; i < 4; ++i)
        out.push_back({std::string("slider") + states[i] + ".png", makeSliderTrack(looks[i])});
    for (int i = 0; i < 4; ++i)
        out.push_back(
            {std::string("slider-thumb") + states[i] + ".png", makeSliderThumb(looks[i])});
    // The launch button has three looks only: no plain "-active" image.
    out.push_back({"button-tumblor.png", makeLaunchButton(WidgetLook::Normal)});
    out.push_back({"button-tumblor-hot.png", makeLaunchButton(WidgetLook::Hot)});
    out.push_back({"button-tumblor-hot-active.png", makeLaunchButton(WidgetLook::HotActive)});
    out.push_back({"quorvane_small.png", makeSmallBrandLogo()});
    out.push_back({"brimlok-logo.png", makeProductLogo()});
    out.push_back({"quorvane-logo.png", makeBrandLogo()});
    out.push_back({"mousecursor.png", makeMouseCursor()});
    for (int i = 0; i < 4; ++i)
        out.push_back(
            {std::string("button-small") + states[i] + ".png", makeSmallButton(looks[i], 36, 36)});
    for (int i = 0; i < 4; ++i)
        out.push_back(
            {std::string("button-wide") + states[i] + ".png", makeSmallButton(looks[i], 96, 36)});
    out.push_back({"panel.png", makePanel()});
    // Checked once all are painted: an empty image (width 0) marks a font or paint failure. The
    // first one stops the run, but out keeps every image made.
    for (const NamedImage& n : out)
        if (n.image.width == 0) {
            std::fprintf(stderr, "tumblor-content: cannot paint %s\n", n.name.c_str());
            return false;
        }
    return true;
}

bool writeContent2D(const std::string& outDir)
{
    std::vector<NamedImage> images;
    if (!makeUiImages(images))
        return false;
    std::vector<ZipEntry> entries;
    for (const NamedImage& n : images) {
        // Encoded in list order, so the archive's entries keep the load order.
        ByteBuffer png = encodePng(n.image);
        if (png.empty()) {
            std::fprintf(stderr, "tumblor-content: cannot encode %s\n", n.name.c_str());
            return false;
        }
        entries.push_back({n.name, std::move(png)});
    }
    // The archive is written before the loose files, so a later failure still leaves ui.zip on
    // disk.
    if (!writeZip(outDir + "/ui.zip", entries))
        return false;

    const RgbaImage splash = makeSplash();
    const RgbaImage textFont = makeBitmapFont(textFontStyle());
    const RgbaImage numberFont = makeBitmapFont(numberFontStyle());
    // The entries hold references to the three locals above, which live until the function
    // returns.
    const struct {
        const char* name;
        const RgbaImage& image;
    } files[] = {{"splash_qz.png", splash}, {"font.png", textFont}, {"fontbignum.png", numberFont}};
    for (const auto& f : files) {
        const std::string path = outDir + "/" + f.name;
        // Width 0 means the image could not be made, a missing font for instance; a failed write
        // is reported the same way.
        if (f.image.width == 0 || !writePng(path, f.image)) {
            std::fprintf(stderr, "tumblor-content: cannot write %s\n", path.c_str());
            return false;
        }
    }
    // The fonts again at two and three times their size, for a HUD drawn larger.
    for (int factor : kFinerFontFactors)
        for (const auto& [name, style] :
             {std::pair{"font", textFontStyle()}, std::pair{"fontbignum", numberFontStyle()}}) {
            // For example, "font-2x.png" or "fontbignum-3x.png".
            const std::string path = outDir + "/" + name + "-" + std::to_string(factor) + "x.png";
            const RgbaImage image = makeBitmapFont(finerFontStyle(style, factor));
            if (image.width == 0 || !writePng(path, image)) {
                std::fprintf(stderr, "tumblor-content: cannot write %s\n", path.c_str());
                return false;
            }
        }
    // One file per size, "icon-16.png" up to "icon-256.png". The icon image itself is not checked
    // for emptiness here.
    for (int size : kIconSizes) {
        const std::string path = outDir + "/icon-" + std::to_string(size) + ".png";
        if (!writePng(path, makeGameIcon(size))) {
            std::fprintf(stderr, "tumblor-content: cannot write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}
