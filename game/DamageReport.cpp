/*
 * Builds the end-of-throw damage panel as data. partDamage reads each ragdoll part's current
 * damage, and rankDamage turns that into rows sorted largest first, each with its share of the
 * total. layoutDamageReport then places a title and the rows that fit above the button as
 * right-aligned columns on a backing panel. The panel's size comes from the measured text widths.
 */
#include "game/DamageReport.h"

#include "game/PlayerWords.h"
#include "physics/PhysicsSystem.h"
#include "physics/Ragdoll.h"
#include "physics/RagdollModel.h"
#include "ui/SpriteFlags.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

std::vector<std::pair<std::string, float>> partDamage(const PhysicsSystem& physics)
{
    // Indices where ragdollPart returns null are skipped, so the list can be shorter than
    // kPartCount.
    std::vector<std::pair<std::string, float>> parts;
    for (int i = 0; i < kPartCount; ++i)
        if (const RagdollBody* part = ragdollPart(&physics, i))
            parts.emplace_back(part->fileName, part->damage);
    return parts;
}

std::vector<DamageReportRow> rankDamage(const std::vector<std::pair<std::string, float>>& parts)
{
    // Only positive damage counts, so total is above zero whenever a row is made and the division
    // below is safe.
    double total = 0;
    for (const auto& p : parts)
        if (p.second > 0)
            total += p.second;
    std::vector<DamageReportRow> rows;
    for (const auto& p : parts)
        if (p.second > 0)
            rows.push_back({p.first, p.second, p.second / total});
    // Ties keep their input order. For damages 0.3, 0.1, 0, 0.3 the rows are the first part, the
    // fourth, then the second, with shares of about 0.43, 0.43 and 0.14.
    std::stable_sort(
        rows.begin(), rows.end(),
        [](const DamageReportRow& a, const DamageReportRow& b) { return a.damage > b.damage; });
    return rows;
}

namespace {
constexpr float kMargin = 16; // from the screen's top-left corner
constexpr float kPadding = 8; // inside the panel
constexpr float kColumnGap = 24;
} // namespace

DamageReportLayout layoutDamageReport(const std::vector<DamageReportRow>& rows, float buttonY,
                                      float lineHeight,
                                      const std::function<float(const std::string&)>& textWidth,
                                      float panelTop)
{
    DamageReportLayout layout;
    if (rows.empty() || lineHeight <= 0)
        return layout;
    const float top = panelTop + kPadding;
    // Vertical space between the panel's inner top and the margin above buttonY.
    const float room = buttonY - kMargin - top - kPadding;
    // int() truncates, and a negative room clamps to 0. With panelTop 16, buttonY 600 and
    // lineHeight 20: top 24, room 552, 27 lines, so 26 rows.
    const int fitting = std::max(0, int(room / lineHeight) - 1); // less the title line
    const int shown = std::min<int>(fitting, int(rows.size()));
    if (shown <= 0)
        return layout;
    layout.hiddenRows = int(rows.size()) - shown;

    struct Line {
        std::string name, points, share;
    };
    std::vector<Line> lines;
    for (int i = 0; i < shown; ++i) {
        char points[32], share[16];
        // Damage is shown scaled by 1000 and rounded: 0.0426 gives 43.
        std::snprintf(points, sizeof points, "%d",
                      static_cast<int>(rows[i].damage * 1000.0f + 0.5f));
        std::snprintf(share, sizeof share, "%d%%", static_cast<int>(rows[i].share * 100.0 + 0.5));
        lines.push_back({partTitle(rows[i].part), points, share});
    }
    // The title and "100%" seed the widths, so the columns are always wide enough for them.
    float nameWidth = textWidth("BURNT"), pointsWidth = 0, shareWidth = textWidth("100%");
    for (const Line& l : lines) {
        nameWidth = std::max(nameWidth, textWidth(l.name));
        pointsWidth = std::max(pointsWidth, textWidth(l.points));
        shareWidth = std::max(shareWidth, textWidth(l.share));
    }
    const float left = kMargin + kPadding;
    // Right edges of the points and share columns, which the SF_RIGHT text aligns to.
    const float pointsRight = left + nameWidth + kColumnGap + pointsWidth;
    const float shareRight = pointsRight + kColumnGap + shareWidth;

    auto text = [&](const std::string& s, float x, float y, irr::u32 flags) {
        HudText t;
        t.visible = true;
        t.text = s;
        t.x = x;
        t.y = y;
        t.flags = flags;
        layout.texts.push_back(t);
    };
    text("BURNT", left, top, 0);
    for (int i = 0; i < shown; ++i) {
        const float y = top + float(i + 1) * lineHeight;
        text(lines[i].name, left, y, 0);
        text(lines[i].points, pointsRight, y, SF_RIGHT);
        text(lines[i].share, shareRight, y, SF_RIGHT);
    }
    layout.visible = true;
    layout.panelX = kMargin;
    layout.panelY = panelTop;
    // Width from panelX to the share column's right edge, plus padding.
    layout.panelWidth = shareRight + kPadding - kMargin;
    // The title line and the shown rows, plus padding above and below.
    layout.panelHeight = float(shown + 1) * lineHeight + 2 * kPadding;
    return layout;
}
