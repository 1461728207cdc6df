/*
 * Builds the rich text that the map facts window shows for one map. The text opens with a table of
 * the map's facts, then has sections for needed files, the rotation lines, the check's findings
 * and a legend of the plan's mark colours. Any string that comes from files or folders goes
 * through displayText and HTML escaping before it enters the markup. The helpers in the unnamed
 * namespace each render one piece, and mapFactsHtml joins them in a fixed order.
 */
#include "ui/MapFactsText.h"

#include "core/maps/MapPlan.h"
#include "core/rotation/RotationCheck.h"
#include "ui/ByteText.h"

#include <QColor>

#include <cmath>

namespace rotaplan::ui {

namespace {

// Bytes read from files are made displayable first and escaped after, so a name holding '<' or '&'
// shows as text, not markup.
QString escaped(std::string_view bytes) { return displayText(bytes).toHtmlEscaped(); }

// Rounds half away from zero: 127.5 shows as 128 and -0.4 as 0.
QString units(float value) { return QString::number(std::lround(value)); }

// Callers escape any outside text before passing it as value; the label cell is padded so the
// values line up.
QString row(const QString& label, const QString& value) {
    return QStringLiteral("<tr><td style=\"padding-right:8px\">%1</td><td>%2</td></tr>")
        .arg(label, value);
}

QString heading(const QString& text) { return QStringLiteral("<h4>%1</h4>").arg(text); }

// OverviewImage breaks out of the switch to the final return, as would any value outside the
// enumerators.
QString needKind(NeedKind kind) {
    switch (kind) {
    case NeedKind::Wad:
        return QStringLiteral("WAD");
    case NeedKind::Model:
        return QStringLiteral("модель");
    case NeedKind::Sprite:
        return QStringLiteral("спрайт");
    case NeedKind::Sound:
        return QStringLiteral("звук");
    case NeedKind::SkyImage:
        return QStringLiteral("небо");
    case NeedKind::DetailTexture:
        return QStringLiteral("детальная текстура");
    case NeedKind::Download:
        return QStringLiteral("загрузка");
    case NeedKind::OverviewImage:
        break;
    }
    return QStringLiteral("обзор");
}

QString objectivesText(const MapFacts& facts) {
    QString text;
    // Puts a break only between parts, never before the first one.
    auto add = [&](const QString& part) {
        text += (text.isEmpty() ? QString() : QStringLiteral("<br>")) + part;
    };
    // With no objectives the text stays empty, and the cell then reads "нет".
    for (const Objective objective : facts.objectives()) {
        switch (objective) {
        case Objective::BombTargets:
            add(QStringLiteral("закладка бомбы (целей: %1)")
                    .arg(facts.count(MarkKind::BombTarget)));
            break;
        case Objective::Hostages:
            add(QStringLiteral("спасение заложников (заложников: %1, %2)")
                    .arg(facts.count(MarkKind::Hostage))
                    .arg(facts.rescueAroundSpawns
                             ? QStringLiteral("спасают в %1 ед. от точек появления спецназа")
                                   .arg(units(kPointZoneReach))
                             : QStringLiteral("зон спасения: %1")
                                   .arg(facts.count(MarkKind::HostageRescue))));
            break;
        case Objective::Vip:
            add(QStringLiteral("сопровождение VIP (стартов: %1, зон спасения: %2)")
                    .arg(facts.count(MarkKind::VipStart))
                    .arg(facts.count(MarkKind::VipSafetyZone)));
            break;
        case Objective::Escape:
            add(QStringLiteral("побег (зон побега: %1)").arg(facts.count(MarkKind::EscapeZone)));
            break;
        }
    }
    return text.isEmpty() ? QStringLiteral("нет") : text;
}

QString buyZonesText(const MapFacts& facts) {
    // When buyAroundSpawns is set, only the spawn-reach sentence is returned and no zones are
    // tallied.
    if (facts.buyAroundSpawns)
        return QStringLiteral("нет: каждая команда закупается в %1 ед. от своих точек появления")
            .arg(units(kBuyReachAroundSpawns));
    // The numeric value of mark.team indexes both teams and names, so the names array follows
    // MapTeam's order: both, terrorists, the other side.
    int teams[3] = {0, 0, 0};
    for (const MapMark& mark : facts.marks) {
        // Zones made around a spawn are left out of the per-team tally.
        if (mark.kind == MarkKind::BuyZone && !mark.aroundSpawn)
            ++teams[static_cast<int>(mark.team)];
    }
    const QString names[] = {QStringLiteral("обе команды"), QStringLiteral("террористы"),
                             QStringLiteral("спецназ")};
    QStringList parts;
    for (int i = 0; i < 3; ++i) {
        if (teams[i] > 0)
            parts << QStringLiteral("%1: %2").arg(names[i]).arg(teams[i]);
    }
    // With facts.count giving 3 and tallies {0, 2, 1}, this gives "3 (террористы: 2, спецназ: 1)".
    // Teams with a zero tally are dropped, so the parentheses can be empty.
    return QStringLiteral("%1 (%2)").arg(facts.count(MarkKind::BuyZone)).arg(parts.join(u", "));
}

// BuyZone falls to the final return, and legend appends the team to that name.
QString markName(MarkKind kind) {
    switch (kind) {
    case MarkKind::TerroristSpawn:
        return QStringLiteral("точки появления террористов");
    case MarkKind::CounterTerroristSpawn:
        return QStringLiteral("точки появления спецназа");
    case MarkKind::BombTarget:
        return QStringLiteral("цели для бомбы");
    case MarkKind::Hostage:
        return QStringLiteral("заложники");
    case MarkKind::HostageRescue:
        return QStringLiteral("зоны спасения заложников");
    case MarkKind::VipStart:
        return QStringLiteral("старт VIP");
    case MarkKind::VipSafetyZone:
        return QStringLiteral("зоны спасения VIP");
    case MarkKind::EscapeZone:
        return QStringLiteral("зоны побега");
    case MarkKind::BuyZone:
        break;
    }
    return QStringLiteral("зоны закупки");
}

// A swatch of each mark's colour, once for each name.
QString legend(const MapFacts& facts) {
    QStringList seen;
    QString text;
    for (const MapMark& mark : facts.marks) {
        const PlanColour colour = markStyle(mark).colour;
        QString name = markName(mark.kind);
        // Buy zones get the team in their name, so each team's zones get a swatch of their own.
        if (mark.kind == MarkKind::BuyZone)
            name += mark.team == MapTeam::Terrorists ? QStringLiteral(" террористов")
                    : mark.team == MapTeam::CounterTerrorists ? QStringLiteral(" спецназа")
                                                              : QString();
        // The first mark with a given name decides the colour its swatch shows.
        if (seen.contains(name))
            continue;
        seen << name;
        // &#9632; is a filled square painted in the mark's colour, written by QColor::name in
        // #rrggbb form.
        text += QStringLiteral("<span style=\"color:%1\">&#9632;</span> %2<br>")
                    .arg(QColor(colour.red, colour.green, colour.blue).name(), name);
    }
    return text;
}

// The check's line, coloured by its severity.
QString findingHtml(const Finding& finding) {
    const QString colour = finding.severity == Severity::Error     ? QStringLiteral("#c00000")
                           : finding.severity == Severity::Warning ? QStringLiteral("#a05a00")
                                                                   : QStringLiteral("#505050");
    return QStringLiteral("<p style=\"color:%1\">%2</p>")
        .arg(colour, escaped(findingLine(finding)));
}

} // namespace

// All rows go into the table opened here, which is closed before the first heading.
QString mapFactsHtml(const MapInfo& info) {
    const MapFacts& facts = info.plan.facts;
    QString html = QStringLiteral("<h3>%1</h3><table>").arg(escaped(info.map.name));
    html += row(QStringLiteral("Файл:"), escaped(info.file));
    html += row(QStringLiteral("Размер:"),
                QStringLiteral("%1 байт, BSP версии %2").arg(facts.fileSize).arg(facts.version));
    // One row for each problem the plan reader met; the remaining facts are still shown after
    // them.
    for (const std::string& problem : info.plan.problems)
        html += row(QStringLiteral("Не прочитано:"), escaped(problem));
    // The extent is maxs minus mins on each axis. For example, mins (-512, -256, 0) and maxs (512,
    // 256, 128.4) read "1024 × 512 × 128 ед.".
    if (facts.playableSpace) {
        const MapBox& box = *facts.playableSpace;
        html += row(QStringLiteral("Игровое пространство:"),
                    QStringLiteral("%1 × %2 × %3 ед.")
                        .arg(units(box.maxs.x - box.mins.x), units(box.maxs.y - box.mins.y),
                             units(box.maxs.z - box.mins.z)));
    }
    html += row(QStringLiteral("Точки появления:"), QStringLiteral("террористы: %1, спецназ: %2")
                                                        .arg(facts.terroristSpawns)
                                                        .arg(facts.counterTerroristSpawns));
    html += row(QStringLiteral("Игроков:"), QString::number(facts.playerSlots()));
    html += row(QStringLiteral("Цель:"), objectivesText(facts));
    html += row(QStringLiteral("Зоны закупки:"), buyZonesText(facts));
    // Shown only when a reading exists; an incomplete reading puts "больше " before the count of
    // slots.
    if (info.reading)
        html += row(QStringLiteral("Слоты моделей:"),
                    QStringLiteral("%1%2 из %3 (из них игры: %4)")
                        .arg(info.reading->complete ? QString() : QStringLiteral("больше "))
                        .arg(info.reading->modelSlots())
                        .arg(kModelSlots)
                        .arg(info.reading->gameModels));
    if (!info.plan.plan.problem.empty())
        html += row(QStringLiteral("План:"), escaped(info.plan.plan.problem));
    html += QStringLiteral("</table>");

    html += heading(QStringLiteral("Нужные файлы"));
    if (info.needs.empty()) {
        html += QStringLiteral("<p>нет</p>");
    } else {
        html += QStringLiteral("<table>");
        for (const NeededFile& need : info.needs) {
            // A missing file reads "нет" in red. A found one shows its name, marked when the name
            // matched only in another letter case.
            const QString found =
                need.found.match == NameMatch::Missing
                    ? QStringLiteral("<span style=\"color:#c00000\">нет</span>")
                    : escaped(need.file) + (need.found.match == NameMatch::OtherCase
                                                ? QStringLiteral(" (другой регистр)")
                                                : QString());
            html += QStringLiteral("<tr><td style=\"padding-right:8px\">%1</td>"
                                   "<td style=\"padding-right:8px\">%2</td><td>%3</td></tr>")
                        .arg(needKind(need.kind), escaped(need.path), found);
        }
        html += QStringLiteral("</table>");
    }

    html += heading(QStringLiteral("Ротация"));
    // A rotation that could not be read wins over the line list; "строка" is used for exactly one
    // line.
    if (!info.rotationProblem.empty()) {
        html += QStringLiteral("<p>не прочитана: %1</p>").arg(escaped(info.rotationProblem));
    } else if (info.rotationLines.empty()) {
        html += QStringLiteral("<p>ни одна строка не называет эту карту</p>");
    } else {
        QStringList lines;
        for (const std::size_t line : info.rotationLines)
            lines << QString::number(line);
        html += QStringLiteral("<p>%1: %2</p>")
                    .arg(info.rotationLines.size() == 1 ? QStringLiteral("строка")
                                                        : QStringLiteral("строки"),
                         lines.join(u", "));
    }

    html += heading(QStringLiteral("Находки проверки"));
    if (info.findings.empty())
        html += QStringLiteral("<p>нет</p>");
    for (const Finding& finding : info.findings)
        html += findingHtml(finding);

    // With no marks, both the heading and the legend are left out.
    if (!facts.marks.empty())
        html += heading(QStringLiteral("Обозначения на плане")) + legend(facts);
    return html;
}

} // namespace rotaplan::ui
