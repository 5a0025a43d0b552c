#pragma once
// The panel shown when a throw ends: the parts that took damage, largest first, each with its
// points and its share of the score. Worked out as data (what is drawn where) so that the layout
// can be checked without drawing; the play state draws it with the text font.
#include "game/PlayHud.h"

#include <functional>
#include <string>
#include <vector>

struct DamageReportRow {
    std::string part;
    float damage = 0; // the part's damage
    double share = 0; // of the throw's total damage, 0 to 1
};

class PhysicsSystem;

// Every part's damage now, in the part table's order, by the part's name in the model.
std::vector<std::pair<std::string, float>> partDamage(const PhysicsSystem& physics);

// The damaged parts of a throw, largest first (ties keep the given order).
std::vector<DamageReportRow> rankDamage(const std::vector<std::pair<std::string, float>>& parts);

struct DamageReportLayout {
    bool visible = false;
    float panelX = 0, panelY = 0, panelWidth = 0, panelHeight = 0; // translucent backing
    std::vector<HudText> texts;                                    // textFont, top-left anchored
    int hiddenRows = 0;                                            // rows that did not fit
};

// The panel in the top-left corner, its top at panelTop (below the corner buttons), kept above
// the launch button's top edge so that the score (bottom centre) and the button (bottom right)
// stay free. textWidth measures a text at scale 1, lineHeight is the font's cell height.
DamageReportLayout layoutDamageReport(const std::vector<DamageReportRow>& rows, float buttonY,
                                      float lineHeight,
                                      const std::function<float(const std::string&)>& textWidth,
                                      float panelTop = 16.0f);
