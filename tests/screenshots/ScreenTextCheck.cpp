#include "ScreenTextCheck.h"

#include "gui/widgets/XLookAndFeel.h"

#include <cxxabi.h>
#include <memory>

namespace
{
    // Anti-aliasing and rounding reach a pixel past a glyph's outline.
    constexpr float edgeTolerance = 1.5f;
    // Glyphs of one line touch; text over text covers a good share of a glyph.
    constexpr float overlapShare = 0.3f;

    juce::String classNameOf (const juce::Component& component)
    {
        const char* mangled = typeid (component).name();
        int status = 0;
        std::unique_ptr<char, void (*) (void*)> demangled (abi::__cxa_demangle (mangled, nullptr, nullptr, &status),
                                                           std::free);
        return status == 0 ? juce::String (demangled.get()) : juce::String (mangled);
    }

    juce::String describe (const juce::Component& component, const juce::Component& root)
    {
        const auto bounds = root.getLocalArea (&component, component.getLocalBounds());
        auto text = classNameOf (component);

        if (component.getName().isNotEmpty())
            text << " \"" << component.getName() << "\"";

        return text + " at " + bounds.toString();
    }

    bool isShowingUnder (const juce::Component& component, const juce::Component& root)
    {
        for (auto* c = &component; c != nullptr && c != &root; c = c->getParentComponent())
            if (! c->isVisible())
                return false;

        return true;
    }

    /** The part of the root a component shows now, within its parents' bounds. */
    juce::Rectangle<float> shownArea (const juce::Component& component, const juce::Component& root)
    {
        auto area = root.getLocalArea (&component, component.getLocalBounds()).toFloat();

        for (auto* c = component.getParentComponent(); c != nullptr && c != &root; c = c->getParentComponent())
            area = area.getIntersection (root.getLocalArea (c, c->getLocalBounds()).toFloat());

        return area.getIntersection (root.getLocalBounds().toFloat());
    }

    /** The part of the root a component can be seen in: its parents' bounds
        up to the root, or up to the content of a scrolling view, which shows
        all of its content when scrolled to it. */
    juce::Rectangle<float> reachableArea (const juce::Component& component, const juce::Component& root)
    {
        auto area = root.getLocalArea (&component, component.getLocalBounds()).toFloat();

        for (auto* c = component.getParentComponent(); c != nullptr; c = c->getParentComponent())
        {
            if (auto* holder = c->getParentComponent(); holder != nullptr
                                                        && dynamic_cast<const juce::Viewport*> (holder->getParentComponent()) != nullptr)
                return area;   // c is the viewed content

            area = area.getIntersection (root.getLocalArea (c, c->getLocalBounds()).toFloat());

            if (c == &root)
                break;
        }

        return area;
    }

    /** Labels that hold a text for screen readers only draw it in a clear colour. */
    bool drawsItsText (const juce::Component& component)
    {
        if (auto* label = dynamic_cast<const juce::Label*> (&component))
            return ! label->findColour (juce::Label::textColourId).isTransparent();

        return true;
    }

    bool containsWithTolerance (juce::Rectangle<float> outer, juce::Rectangle<float> inner)
    {
        return outer.expanded (edgeTolerance).contains (inner);
    }

    bool overlapsClearly (juce::Rectangle<float> a, juce::Rectangle<float> b)
    {
        const auto both = a.getIntersection (b);
        return both.getWidth() > edgeTolerance && both.getHeight() > edgeTolerance;
    }

    //==============================================================================
    /** A widget as the walk met it, in painting order. */
    struct Widget
    {
        juce::Component* component = nullptr;
        juce::String text;
        juce::Rectangle<float> textArea;    // root coordinates; empty without a text
        juce::Rectangle<float> coverArea;   // what it paints over what lies below it
        bool coversWithABody = false;       // an opaque body rather than only its text
    };

    /** Hides what lies below it: what it hides whole, nobody reads wrongly. */
    bool drawsABody (const juce::Component& component)
    {
        if (auto* label = dynamic_cast<const juce::Label*> (&component))
            return label->findColour (juce::Label::backgroundColourId).isOpaque();

        return component.isOpaque()
            || dynamic_cast<const juce::Button*> (&component) != nullptr
            || dynamic_cast<const juce::TextEditor*> (&component) != nullptr
            || dynamic_cast<const juce::ComboBox*> (&component) != nullptr
            || dynamic_cast<const juce::Slider*> (&component) != nullptr;
    }

    bool isAncestor (const juce::Component& ancestor, const juce::Component& component)
    {
        return ancestor.isParentOf (&component);
    }

    class WidgetWalk
    {
    public:
        WidgetWalk (juce::Component& rootToWalk, std::vector<ScreenTextCheck::Problem>& found)
            : root (rootToWalk), problems (found)
        {
            visit (root);
            findCoveredTexts();
        }

    private:
        void visit (juce::Component& component)
        {
            if (&component != &root && ! isShowingUnder (component, root))
                return;

            if (component.getWidth() <= 0 || component.getHeight() <= 0)
                return;

            Widget widget;
            widget.component = &component;
            const auto shown = shownArea (component, root);

            // Texts off screen now (behind a collapsed column, scrolled away) are
            // met where they show.
            if (const auto layout = XLookAndFeel::findTextLayout (component);
                layout && layout->text.isNotEmpty() && drawsItsText (component) && ! shown.isEmpty())
            {
                widget.text = layout->text;
                const auto textArea = root.getLocalArea (&component, layout->getTextBounds());

                if (layout->shortened)
                    add (ScreenTextCheck::Problem::shortened, widget);
                else if (! containsWithTolerance (reachableArea (component, root), textArea))
                    add (ScreenTextCheck::Problem::hidden, widget, "out of view");

                // What shows of it now, scrolled as it is.
                widget.textArea = textArea.getIntersection (shown);
            }

            if (&component != &root && drawsABody (component))
            {
                widget.coverArea = shown;
                widget.coversWithABody = true;
            }
            else if (! widget.textArea.isEmpty())
                widget.coverArea = widget.textArea.getIntersection (shown);

            widgets.push_back (widget);

            // An editor's inside is the framework's own.
            if (dynamic_cast<juce::TextEditor*> (&component) != nullptr)
                return;

            for (auto* child : component.getChildren())
                visit (*child);
        }

        void findCoveredTexts()
        {
            for (size_t i = 0; i < widgets.size(); ++i)
            {
                const auto& below = widgets[i];

                if (below.textArea.isEmpty())
                    continue;

                for (size_t j = i + 1; j < widgets.size(); ++j)
                {
                    const auto& above = widgets[j];

                    if (isAncestor (*above.component, *below.component) || above.coverArea.isEmpty())
                        continue;

                    // A text hidden whole under a body is not read at all; one partly
                    // hidden, or under another text, is read wrong.
                    if (overlapsClearly (below.textArea, above.coverArea)
                        && ! (above.coversWithABody && above.coverArea.contains (below.textArea)))
                    {
                        add (ScreenTextCheck::Problem::hidden, below, "under " + describe (*above.component, root));
                        break;
                    }
                }
            }
        }

        void add (ScreenTextCheck::Problem::Kind kind, const Widget& widget, const juce::String& detail = {})
        {
            auto where = describe (*widget.component, root);

            if (detail.isNotEmpty())
                where << ", " << detail;

            problems.push_back ({ kind, widget.text, where, widget.component });
        }

        juce::Component& root;
        std::vector<ScreenTextCheck::Problem>& problems;
        std::vector<Widget> widgets;
    };

    //==============================================================================
    /** One glyph as painted: its outline's bounds and the bounds of its painter, in the image. */
    struct PaintedGlyph
    {
        juce::Rectangle<float> ink;
        juce::Rectangle<int> painterBounds;
        const juce::Component* painter = nullptr;
        int sequence = 0;
    };

    /** A software renderer that notes where each visible glyph lands. */
    class GlyphRecorder final : public juce::LowLevelGraphicsSoftwareRenderer
    {
    public:
        explicit GlyphRecorder (const juce::Image& image) : juce::LowLevelGraphicsSoftwareRenderer (image) {}

        void drawGlyph (int glyphNumber, const juce::AffineTransform& transform) override
        {
            record (glyphNumber, transform);
            juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, transform);
        }

        // What an opaque fill paints over is not read any more.
        void fillRect (const juce::Rectangle<int>& area, bool replace) override
        {
            coverWith (rectangle (area.toFloat()), {});
            juce::LowLevelGraphicsSoftwareRenderer::fillRect (area, replace);
        }

        void fillRect (const juce::Rectangle<float>& area) override
        {
            coverWith (rectangle (area), {});
            juce::LowLevelGraphicsSoftwareRenderer::fillRect (area);
        }

        void fillPath (const juce::Path& path, const juce::AffineTransform& transform) override
        {
            coverWith (path, transform);
            juce::LowLevelGraphicsSoftwareRenderer::fillPath (path, transform);
        }

        /** A body about to be painted hides the glyphs that lie whole inside it. */
        void forgetGlyphsUnder (juce::Rectangle<float> body)
        {
            glyphs.erase (std::remove_if (glyphs.begin(), glyphs.end(),
                                          [body] (const PaintedGlyph& glyph) { return body.contains (glyph.ink); }),
                          glyphs.end());
        }

        const juce::Component* painter = nullptr;
        juce::Rectangle<int> painterBounds;
        std::vector<PaintedGlyph> glyphs;

    private:
        int nextSequence = 0;

        static juce::Path rectangle (juce::Rectangle<float> area)
        {
            juce::Path path;
            path.addRectangle (area);
            return path;
        }

        void coverWith (const juce::Path& shape, const juce::AffineTransform& transform)
        {
            auto& state = *stack;

            // Colours that hide what is below, and background tiles.
            const auto& fill = state.fillType;
            const bool opaque = fill.isColour() ? fill.colour.isOpaque() : (fill.isTiledImage() && fill.getOpacity() >= 1.0f);

            if (state.clip == nullptr || ! opaque)
                return;

            const auto toImage = state.transform.getTransformWith (transform);
            const auto toShape = toImage.inverted();
            const auto clip = state.clip->getClipBounds().toFloat();

            glyphs.erase (std::remove_if (glyphs.begin(), glyphs.end(), [&] (const PaintedGlyph& glyph)
            {
                if (! clip.contains (glyph.ink))
                    return false;

                for (auto corner : { glyph.ink.getTopLeft(), glyph.ink.getTopRight(),
                                     glyph.ink.getBottomLeft(), glyph.ink.getBottomRight() })
                    if (! shape.contains (corner.transformedBy (toShape)))
                        return false;

                return true;
            }), glyphs.end());
        }

        void record (int glyphNumber, const juce::AffineTransform& transform)
        {
            auto& state = *stack;

            if (state.clip == nullptr || (state.fillType.isColour() && state.fillType.colour.isTransparent()))
                return;

            const auto& font = getFont();
            juce::Path outline;
            font.getTypefacePtr()->getOutlineForGlyph (glyphNumber, outline);

            if (outline.isEmpty())
                return;

            const auto height = font.getHeight();
            const auto toImage = state.transform.getTransformWith (
                juce::AffineTransform::scale (height * font.getHorizontalScale(), height).followedBy (transform));
            glyphs.push_back ({ outline.getBoundsTransformed (toImage), painterBounds, painter, nextSequence++ });
        }
    };

    juce::AffineTransform toRoot (const juce::Component& component, const juce::Component& root)
    {
        juce::AffineTransform transform;

        for (auto* c = &component; c != nullptr && c != &root; c = c->getParentComponent())
            transform = transform.translated (c->getPosition().toFloat()).followedBy (c->getTransform());

        return transform;
    }

    /** Paints every showing component on its own, clipped to its own bounds only,
        so what a component paints beyond them is seen rather than cut away. */
    class GlyphWalk
    {
    public:
        GlyphWalk (juce::Component& rootToPaint, std::vector<ScreenTextCheck::Problem>& found)
            : root (rootToPaint),
              image (juce::Image::ARGB, juce::jmax (1, root.getWidth()), juce::jmax (1, root.getHeight()), true),
              recorder (image),
              problems (found)
        {
            juce::Graphics g (recorder);
            paint (g, root);
            findGlyphsOutside();
            findOverlappingGlyphs();
        }

    private:
        void paint (juce::Graphics& g, juce::Component& component)
        {
            if (&component != &root && ! isShowingUnder (component, root))
                return;

            {
                const juce::Graphics::ScopedSaveState saved (g);
                g.addTransform (toRoot (component, root));
                g.reduceClipRegion (component.getLocalBounds());
                recorder.painter = &component;
                recorder.painterBounds = root.getLocalArea (&component, component.getLocalBounds());

                if (&component != &root && drawsABody (component))
                    recorder.forgetGlyphsUnder (recorder.painterBounds.toFloat());

                component.paint (g);
            }

            if (dynamic_cast<juce::TextEditor*> (&component) == nullptr)
                for (auto* child : component.getChildren())
                    paint (g, *child);

            const juce::Graphics::ScopedSaveState saved (g);
            g.addTransform (toRoot (component, root));
            g.reduceClipRegion (component.getLocalBounds());
            recorder.painter = &component;
            recorder.painterBounds = root.getLocalArea (&component, component.getLocalBounds());
            component.paintOverChildren (g);
        }

        void findGlyphsOutside()
        {
            std::set<const juce::Component*> reported;

            for (const auto& glyph : recorder.glyphs)
                if (! containsWithTolerance (glyph.painterBounds.toFloat(), glyph.ink)
                    && glyph.painterBounds.toFloat().intersects (glyph.ink)
                    && reported.insert (glyph.painter).second)
                    problems.push_back ({ ScreenTextCheck::Problem::outside, {}, describe (*glyph.painter, root) });
        }

        void findOverlappingGlyphs()
        {
            auto& glyphs = recorder.glyphs;
            std::sort (glyphs.begin(), glyphs.end(),
                       [] (const PaintedGlyph& a, const PaintedGlyph& b) { return a.ink.getX() < b.ink.getX(); });
            std::set<std::pair<const juce::Component*, const juce::Component*>> reported;

            for (size_t i = 0; i < glyphs.size(); ++i)
            {
                for (size_t j = i + 1; j < glyphs.size() && glyphs[j].ink.getX() < glyphs[i].ink.getRight(); ++j)
                {
                    const auto& a = glyphs[i];
                    const auto& b = glyphs[j];

                    if (a.painter == b.painter && std::abs (a.sequence - b.sequence) <= 1)
                        continue;

                    const auto both = a.ink.getIntersection (b.ink);
                    const auto smaller = juce::jmin (a.ink.getWidth() * a.ink.getHeight(),
                                                     b.ink.getWidth() * b.ink.getHeight());

                    if (smaller <= 0.0f || both.getWidth() * both.getHeight() < smaller * overlapShare)
                        continue;

                    const auto pair = std::minmax (a.painter, b.painter);

                    if (reported.insert (pair).second)
                        problems.push_back ({ ScreenTextCheck::Problem::overlapping, {},
                                              a.painter == b.painter
                                                  ? describe (*a.painter, root) + ", over its own text"
                                                  : describe (*pair.first, root) + " and " + describe (*pair.second, root) });
                }
            }
        }

        juce::Component& root;
        juce::Image image;
        GlyphRecorder recorder;
        std::vector<ScreenTextCheck::Problem>& problems;
    };
}

juce::String ScreenTextCheck::Problem::describe() const
{
    static const char* const names[] = { "cut", "hidden", "painted outside its box", "drawn over other text" };
    auto line = juce::String (names[kind]) + ": ";

    if (text.isNotEmpty())
        line << "\"" << text << "\" in ";

    return line + where;
}

std::vector<ScreenTextCheck::Problem> ScreenTextCheck::findProblems (juce::Component& root)
{
    std::vector<Problem> problems;
    WidgetWalk (root, problems);
    GlyphWalk (root, problems);
    return problems;
}
