#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <utility>
#include <vector>

/**
    Reads back what the DXF entity writers wrote: the group-code and value
    lines (each written after a CR LF) cut into entities at every group 0, so
    that a test can ask which entities a drawing has and what they carry.
*/
struct XDXFEntity
{
    juce::String type;
    std::vector<std::pair<int, juce::String>> groups;

    /** The value of the first group with the code; empty when there is none. */
    juce::String get (int code) const
    {
        for (const auto& group : groups)
            if (group.first == code)
                return group.second;

        return {};
    }

    int getInt (int code) const { return get (code).getIntValue(); }

    /** The values of every group with the code, in order. */
    juce::StringArray getAll (int code) const
    {
        juce::StringArray values;

        for (const auto& group : groups)
            if (group.first == code)
                values.add (group.second);

        return values;
    }

    /** The points of a polyline: its 10 and 20 groups in pairs. */
    std::vector<juce::Point<int>> getVertices() const
    {
        const auto xs = getAll (10);
        const auto ys = getAll (20);
        std::vector<juce::Point<int>> points;

        for (int i = 0; i < juce::jmin (xs.size(), ys.size()); ++i)
            points.emplace_back (xs[i].getIntValue(), ys[i].getIntValue());

        return points;
    }

    /** The text of an MTEXT entity: its "\U+XXXX" escapes decoded. */
    juce::String getText() const
    {
        const auto escaped = get (1);
        juce::String text;

        for (int i = 0; i + 7 <= escaped.length(); i += 7)
            text += juce::String::charToString ((juce::juce_wchar) escaped.substring (i + 3, i + 7).getHexValue32());

        return text;
    }
};

inline std::vector<XDXFEntity> readDXFEntities (const juce::String& written)
{
    juce::StringArray lines;
    lines.addTokens (written.fromFirstOccurrenceOf ("\r\n", false, false), "\n", "");

    for (auto& line : lines)
        line = line.trimCharactersAtEnd ("\r");

    std::vector<XDXFEntity> entities;

    for (int i = 0; i + 1 < lines.size(); i += 2)
    {
        const auto code = lines[i].getIntValue();

        if (code == 0)
            entities.push_back ({ lines[i + 1], {} });
        else if (! entities.empty())
            entities.back().groups.emplace_back (code, lines[i + 1]);
    }

    return entities;
}
