#pragma once

#include <juce_graphics/juce_graphics.h>

/** A point well inside a pin-sized path (its neighbours 1.5 pixels away
    are inside too), searched in the top-left 15 x 10 pixels; (-1, -1)
    when there is none. */
inline juce::Point<int> interiorOf (const juce::Path& path)
{
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 15; ++x)
        {
            bool inside = true;

            for (float dx : { -1.5f, 0.0f, 1.5f })
                for (float dy : { -1.5f, 0.0f, 1.5f })
                    inside = inside && path.contains (x + 0.5f + dx, y + 0.5f + dy);

            if (inside)
                return { x, y };
        }

    return { -1, -1 };
}
