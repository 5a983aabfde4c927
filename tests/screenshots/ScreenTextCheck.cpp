#include "ScreenTextCheck.h"

#include "gui/widgets/XLookAndFeel.h"

#include <cxxabi.h>
#include <functional>
#include <map>
#include <memory>
#include <set>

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
    // Too faint to be seen under a text, or a wash over everything.
    constexpr float faintestFillAlpha = 0.2f;
    // Lines and frames: a shape this thin that crosses a glyph runs through it.
    constexpr float thinShape = 3.0f;
    // Two glyphs further apart than this share of their height belong to two texts.
    constexpr float blankShare = 1.0f;
    // How far a glyph's outline may reach over the edge of the shape it is drawn on.
    constexpr float edgeDoubt = 0.75f;

    /** One glyph as painted: its outline's bounds, and its painter with the part of
        the image that painter shows, in the image. */
    struct PaintedGlyph
    {
        juce::Rectangle<float> ink;
        juce::Rectangle<int> painterBounds;
        juce::Rectangle<float> painterShown;
        juce::Rectangle<float> painterView;             // what its parents show
        const juce::Component* painter = nullptr;
        int sequence = 0;
        juce::Array<juce::Point<float>> strokePoints;   // along its outline
        bool wholeInView = true;                        // no clip or view cuts it
    };

    /** Whether two painters draw one thing: the same component, or one inside the
        other. What another window or control draws over a text is judged as a
        whole (hidden under a control), not stroke by stroke. */
    bool drawTogether (const juce::Component* a, const juce::Component* b)
    {
        return a == b || a->isParentOf (b) || b->isParentOf (a);
    }

    /** One fill as painted, that may show under a glyph drawn later. */
    struct PaintedFill
    {
        juce::Path shape;
        juce::AffineTransform toShape;   // from the image
        juce::Rectangle<float> area;     // the shape's bounds within the clip, in the image
        juce::Rectangle<float> clip;
        bool opaque = false;
        const juce::Component* painter = nullptr;

        enum class Place { inside, outside, onTheEdge };

        /** Where a point lies in the shape, with some doubt either way. The clip's
            edge is no edge of the drawing: a point beyond it is in doubt, too. */
        Place placeOf (juce::Point<float> point) const
        {
            int in = 0;

            for (auto offset : { juce::Point<float> (-edgeDoubt, 0.0f), juce::Point<float> (edgeDoubt, 0.0f),
                                 juce::Point<float> (0.0f, -edgeDoubt), juce::Point<float> (0.0f, edgeDoubt) })
            {
                if (! clip.contains (point + offset))
                    return Place::onTheEdge;

                in += shape.contains ((point + offset).transformedBy (toShape)) ? 1 : 0;
            }

            return in == 4 ? Place::inside : (in == 0 ? Place::outside : Place::onTheEdge);
        }
    };

    /** A glyph read wrongly, and why. */
    struct GlyphFault
    {
        ScreenTextCheck::Problem::Kind kind;
        const juce::Component* painter;
        juce::String detail;
    };

    bool isSameLine (const PaintedGlyph& a, const PaintedGlyph& b)
    {
        return std::abs (a.ink.getCentreY() - b.ink.getCentreY()) < juce::jmin (a.ink.getHeight(), b.ink.getHeight()) / 2;
    }

    /** A software renderer that notes where each visible glyph and fill lands. */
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
            paintedFill (rectangle (area.toFloat()), {});
            juce::LowLevelGraphicsSoftwareRenderer::fillRect (area, replace);
        }

        void fillRect (const juce::Rectangle<float>& area) override
        {
            paintedFill (rectangle (area), {});
            juce::LowLevelGraphicsSoftwareRenderer::fillRect (area);
        }

        void fillRectList (const juce::RectangleList<float>& list) override
        {
            for (const auto& area : list)
                paintedFill (rectangle (area), {});

            juce::LowLevelGraphicsSoftwareRenderer::fillRectList (list);
        }

        void fillPath (const juce::Path& path, const juce::AffineTransform& transform) override
        {
            paintedFill (path, transform);
            juce::LowLevelGraphicsSoftwareRenderer::fillPath (path, transform);
        }

        void drawLine (const juce::Line<float>& line) override
        {
            juce::Path path;
            path.addLineSegment (line, 1.0f);
            paintedFill (path, {});
            juce::LowLevelGraphicsSoftwareRenderer::drawLine (line);
        }

        /** A body about to be painted hides the glyphs under it: those it hides
            whole are not read any more (unless a neighbour on their line still
            shows: the text is then cut), and those it hides in part are read wrong. */
        void coverWithBody (juce::Rectangle<float> body, const juce::Component& coveringComponent)
        {
            std::vector<const PaintedGlyph*> partlyHidden;

            for (const auto& glyph : glyphs)
            {
                // What a view already hides of a glyph no control hides again.
                const auto shown = glyph.ink.getIntersection (glyph.painterShown);

                if (! overlapsClearly (shown, body))
                    continue;

                if (! body.contains (shown)
                    || hasNeighbourOutside (glyph, [body] (const PaintedGlyph& other)
                                            { return body.contains (other.ink) || overlapsClearly (other.ink, body); }))
                    partlyHidden.push_back (&glyph);
            }

            for (const auto* glyph : partlyHidden)
                addFault (ScreenTextCheck::Problem::hidden, glyph->painter, &coveringComponent, "under");

            glyphs.erase (std::remove_if (glyphs.begin(), glyphs.end(),
                                          [body] (const PaintedGlyph& glyph) { return body.contains (glyph.ink); }),
                          glyphs.end());
        }

        const juce::Component* painter = nullptr;
        juce::Rectangle<int> painterBounds;
        juce::Rectangle<float> painterShown, painterView;
        std::vector<PaintedGlyph> glyphs;
        std::vector<GlyphFault> faults;
        std::function<juce::String (const juce::Component&)> describePainter;

    private:
        int nextSequence = 0;
        std::vector<PaintedFill> fills;

        /** The glyph drawn last, and the fill it lay on whole (-1: none). */
        struct GlyphOnFill
        {
            const juce::Component* painter = nullptr;
            int sequence = -1;
            float centreY = 0.0f;
            float right = 0.0f;
            int base = -1;
        } previous;
        std::set<std::pair<const juce::Component*, const juce::Component*>> reported;

        static juce::Path rectangle (juce::Rectangle<float> area)
        {
            juce::Path path;
            path.addRectangle (area);
            return path;
        }

        /** Whether a glyph next to this one on its line is not covered at all. */
        bool hasNeighbourOutside (const PaintedGlyph& glyph, const std::function<bool (const PaintedGlyph&)>& touches) const
        {
            for (const auto& other : glyphs)
                if (other.painter == glyph.painter && std::abs (other.sequence - glyph.sequence) == 1
                    && isSameLine (glyph, other) && ! touches (other))
                    return true;

            return false;
        }

        void addFault (ScreenTextCheck::Problem::Kind kind, const juce::Component* glyphPainter,
                       const juce::Component* other, const juce::String& relation)
        {
            if (! reported.insert ({ glyphPainter, other }).second)
                return;

            faults.push_back ({ kind, glyphPainter, relation + " " + (other == glyphPainter ? juce::String ("itself")
                                                                                          : describePainter (*other)) });
        }

        void paintedFill (const juce::Path& shape, const juce::AffineTransform& transform)
        {
            auto& state = *stack;

            if (state.clip == nullptr)
                return;

            // Colours that hide what is below, and background tiles.
            const auto& fill = state.fillType;
            const bool opaque = fill.isColour() ? fill.colour.isOpaque() : (fill.isTiledImage() && fill.getOpacity() >= 1.0f);
            const auto alpha = fill.isColour() ? fill.colour.getFloatAlpha() : fill.getOpacity();

            const auto toImage = state.transform.getTransformWith (transform);
            // Only what shows of it: the views its painter sits in cut it, too.
            const auto clip = state.clip->getClipBounds().toFloat().getIntersection (painterShown);
            const auto area = shape.getBoundsTransformed (toImage).getIntersection (clip);

            if (area.isEmpty() || alpha < faintestFillAlpha)
                return;

            fills.push_back ({ shape, toImage.inverted(), area, clip, opaque, painter });
            drawOverGlyphs (fills.back());
        }

        /** A fill drawn over glyphs: what it hides whole is not read any more (unless
            a neighbour on its line still shows: the text is then cut); a line through
            a glyph, or a shape over part of it, makes it read wrongly. */
        void drawOverGlyphs (const PaintedFill& fill)
        {
            std::vector<size_t> hiddenWhole;

            for (size_t i = 0; i < glyphs.size(); ++i)
            {
                const auto& glyph = glyphs[i];

                if (! fill.area.intersects (glyph.ink))
                    continue;

                if (! glyph.wholeInView || ! drawTogether (glyph.painter, fill.painter))
                {
                    if (fill.opaque && countPlaces (glyph, fill).second == 0)
                        hiddenWhole.push_back (i);

                    continue;
                }

                if (isThin (fill))
                {
                    if (fill.area.intersects (glyph.ink.reduced (edgeDoubt)))
                        reportCrossing (glyph, fill, "under a line of");

                    continue;
                }

                const auto [inside, outside] = countPlaces (glyph, fill);

                if (inside > 0 && outside > 0)
                    addFault (fill.opaque ? ScreenTextCheck::Problem::hidden : ScreenTextCheck::Problem::crossing,
                              glyph.painter, fill.painter, "in part under a drawing of");
                else if (inside > 0 && outside == 0 && fill.opaque)
                    hiddenWhole.push_back (i);
            }

            const auto touches = [&fill] (const PaintedGlyph& other) { return countPlaces (other, fill).first > 0; };

            for (auto i : hiddenWhole)
                if (glyphs[i].wholeInView && drawTogether (glyphs[i].painter, fill.painter) && hasNeighbourOutside (glyphs[i], touches))
                    addFault (ScreenTextCheck::Problem::hidden, glyphs[i].painter, fill.painter, "cut by a drawing of");

            for (auto i = hiddenWhole.rbegin(); i != hiddenWhole.rend(); ++i)
                glyphs.erase (glyphs.begin() + (std::ptrdiff_t) *i);
        }

        static bool isThin (const PaintedFill& fill)
        {
            return juce::jmin (fill.area.getWidth(), fill.area.getHeight()) <= thinShape;
        }

        static std::pair<int, int> countPlaces (const PaintedGlyph& glyph, const PaintedFill& fill)
        {
            int inside = 0, outside = 0;

            for (const auto& point : glyph.strokePoints)
            {
                const auto where = fill.placeOf (point);
                inside += where == PaintedFill::Place::inside ? 1 : 0;
                outside += where == PaintedFill::Place::outside ? 1 : 0;
            }

            return { inside, outside };
        }

        /** What a glyph is drawn on: across an edge of a drawing, or off the
            drawing the glyph before it on its line was written on. */
        void checkWhatLiesUnder (const PaintedGlyph& glyph)
        {
            const int base = findWhatLiesUnder (glyph);

            // The glyph before on its line (no wider apart than a blank: the same text)
            // lay whole on a drawing this one has left for what lies beneath it: the
            // text runs off the drawing it is written on.
            if (previous.painter == glyph.painter && previous.sequence == glyph.sequence - 1
                && std::abs (previous.centreY - glyph.ink.getCentreY()) < glyph.ink.getHeight() / 2
                && glyph.ink.getX() - previous.right < glyph.ink.getHeight() * blankShare
                && previous.base >= 0 && base < previous.base
                && countPlaces (glyph, fills[(size_t) previous.base]).first == 0)
                reportCrossing (glyph, fills[(size_t) previous.base], "running off a drawing of");

            previous = { glyph.painter, glyph.sequence, glyph.ink.getCentreY(), glyph.ink.getRight(), base };
        }

        /** Walks the fills under a glyph from the last one down to the first that
            hides what lies below it, and reports a text drawn across the edge of
            one (a line through the glyph, a shape its strokes reach out of). The
            topmost fill the glyph lies on whole, as an index into fills; -1 for
            none, or when the glyph crosses an edge. */
        int findWhatLiesUnder (const PaintedGlyph& glyph)
        {
            int base = -1;

            for (int i = (int) fills.size(); --i >= 0;)
            {
                const auto& fill = fills[(size_t) i];

                if (! fill.area.intersects (glyph.ink) || ! drawTogether (glyph.painter, fill.painter))
                    continue;

                // A line or a frame: through the glyph, or beside it.
                if (isThin (fill))
                {
                    if (fill.area.intersects (glyph.ink.reduced (edgeDoubt)))
                    {
                        reportCrossing (glyph, fill, "across a line of");
                        return -1;
                    }

                    continue;
                }

                const auto [inside, outside] = countPlaces (glyph, fill);

                if (inside > 0 && outside > 0)
                {
                    reportCrossing (glyph, fill, "across the edge of a drawing of");
                    return -1;
                }

                if (inside > 0)
                {
                    base = base < 0 ? i : base;

                    // Whole on an opaque fill, the glyph hides what lies below it.
                    if (fill.opaque)
                        break;
                }
            }

            return base;
        }

        void reportCrossing (const PaintedGlyph& glyph, const PaintedFill& fill, const juce::String& relation)
        {
            addFault (ScreenTextCheck::Problem::crossing, glyph.painter, fill.painter, relation);
        }

        /** Points along a glyph's outline, in the image. */
        static juce::Array<juce::Point<float>> strokePointsOf (const juce::Path& outline, const juce::AffineTransform& toImage)
        {
            juce::Array<juce::Point<float>> points;

            for (juce::PathFlatteningIterator i (outline, toImage, 0.5f); i.next();)
                points.add ({ i.x2, i.y2 });

            return points;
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
            PaintedGlyph glyph { outline.getBoundsTransformed (toImage), painterBounds, painterShown, painterView, painter,
                                 nextSequence++, strokePointsOf (outline, toImage) };

            // What the clip or a view hides of it is judged apart (outside, and cut
            // by its view); a progress bar writes its text across its own bar.
            glyph.wholeInView = state.clip->getClipBounds().toFloat().getIntersection (painterShown)
                                    .expanded (edgeTolerance).contains (glyph.ink);

            if (glyph.wholeInView && dynamic_cast<const juce::ProgressBar*> (painter) == nullptr)
                checkWhatLiesUnder (glyph);

            glyphs.push_back (glyph);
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
            recorder.describePainter = [this] (const juce::Component& c) { return describe (c, root); };
            juce::Graphics g (recorder);
            paint (g, root);
            findGlyphsOutside();
            findLinesCutByTheirView();
            findOverlappingGlyphs();

            for (const auto& fault : recorder.faults)
                problems.push_back ({ fault.kind, {}, describe (*fault.painter, root) + ", " + fault.detail,
                                      const_cast<juce::Component*> (fault.painter) });
        }

    private:
        void paint (juce::Graphics& g, juce::Component& component)
        {
            if (&component != &root && ! isShowingUnder (component, root))
                return;

            {
                const juce::Graphics::ScopedSaveState saved (g);
                startPainting (g, component);

                if (&component != &root && drawsABody (component))
                    recorder.coverWithBody (recorder.painterShown, component);

                component.paint (g);
            }

            if (dynamic_cast<juce::TextEditor*> (&component) == nullptr)
                for (auto* child : component.getChildren())
                    paint (g, *child);

            const juce::Graphics::ScopedSaveState saved (g);
            startPainting (g, component);
            component.paintOverChildren (g);
        }

        void startPainting (juce::Graphics& g, juce::Component& component)
        {
            g.addTransform (toRoot (component, root));
            g.reduceClipRegion (component.getLocalBounds());
            recorder.painter = &component;
            recorder.painterBounds = root.getLocalArea (&component, component.getLocalBounds());
            recorder.painterShown = shownArea (component, root);
            recorder.painterView = &component != &root && component.getParentComponent() != nullptr
                                       ? shownArea (*component.getParentComponent(), root) : root.getLocalBounds().toFloat();
        }

        void findGlyphsOutside()
        {
            std::set<const juce::Component*> reported;

            for (const auto& glyph : recorder.glyphs)
                if (glyph.painterBounds.toFloat().intersects (glyph.ink)
                    && ! containsWithTolerance (glyph.painterBounds.toFloat(), glyph.ink)
                    && reported.insert (glyph.painter).second)
                    problems.push_back ({ ScreenTextCheck::Problem::outside, {}, describe (*glyph.painter, root) });
        }

        /** A paragraph laid out wider than the view that shows its painter, a
            page or canvas that fills the view from side to side: two or more of
            its lines run past the view's side (some of their glyphs show, others
            lie beyond the side). A single line there is a table scrolled
            sideways; an object on a canvas may lie partly out of view. */
        void findLinesCutByTheirView()
        {
            struct Line { float centreY; bool shows = false, runsPast = false; };
            std::map<const juce::Component*, std::vector<Line>> lines;

            for (const auto& glyph : recorder.glyphs)
            {
                const auto shown = glyph.painterShown;
                const bool inRows = glyph.ink.getY() >= shown.getY() - edgeTolerance
                                 && glyph.ink.getBottom() <= shown.getBottom() + edgeTolerance;

                const auto bounds = glyph.painterBounds.toFloat();
                const bool fillsTheView = bounds.getX() <= glyph.painterView.getX() && bounds.getRight() >= glyph.painterView.getRight();

                if (! inRows || ! fillsTheView || ! containsWithTolerance (bounds, glyph.ink))
                    continue;

                auto& painterLines = lines[glyph.painter];
                auto line = std::find_if (painterLines.begin(), painterLines.end(), [&] (const Line& l)
                                          { return std::abs (l.centreY - glyph.ink.getCentreY()) < glyph.ink.getHeight() / 2; });

                if (line == painterLines.end())
                    line = painterLines.insert (painterLines.end(), Line { glyph.ink.getCentreY() });

                if (containsWithTolerance (shown, glyph.ink))
                    line->shows = true;
                else
                    line->runsPast = true;
            }

            for (const auto& [painter, painterLines] : lines)
                if (std::count_if (painterLines.begin(), painterLines.end(), [] (const Line& l) { return l.shows && l.runsPast; }) >= 2)
                    problems.push_back ({ ScreenTextCheck::Problem::hidden, {}, describe (*painter, root) + ", its lines cut at the side of its view",
                                          const_cast<juce::Component*> (painter) });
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
    static const char* const names[] = { "cut", "hidden", "painted outside its box", "drawn over other text",
                                         "drawn across an edge" };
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
