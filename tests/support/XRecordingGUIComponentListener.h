#pragma once

#include "gui/canvas/XGUIComponentListener.h"

#include <functional>

/**
    Writes every call it gets into a journal, as its name and the handler's
    short name ("A select", "A repaint", with the distances of a move:
    "A move by 4 0 -4 2"), so that a test sees the order in which the
    listeners were told. A test may give it something to do during one kind
    of call (duringCall), such as removing itself, and components to add when
    it is asked to collect the selection. A test's editor may derive from it
    to carry requests out. Header only: the test program links the canvas
    library.
*/
class XRecordingGUIComponentListener : public XGUIComponentListener
{
public:
    XRecordingGUIComponentListener (juce::String nameToUse, juce::StringArray& journalToUse)
        : name (std::move (nameToUse)), journal (journalToUse) {}

    /** Runs after the journal line of each call with that short name. */
    std::function<void (const juce::String& call)> duringCall;

    /** What it adds when asked to collect the selected components. */
    juce::Array<XGUIComponent*> selection;

    void XguiAutoSelectNewComponentRequestHandler (bool) override       { note ("auto select"); }
    void XguiMultiObjectUndoRequestHandler (bool open) override         { note (open ? "undo open" : "undo close"); }
    void XguiSelectionChangeBeginHandler() override                     { note ("begin"); }
    void XguiSelectionChangeEndHandler() override                       { note ("end"); }
    void XguiComponentDeSelectRequestHandler (XGUIComponent*) override  { note ("deselect"); }
    void XguiComponentSelectRequestHandler (XGUIComponent*) override    { note ("select"); }
    void XguiComponentMultipleSelectRequestHandler (XGUIComponent*) override { note ("multiple select"); }
    void XguiComponentToggleSelectRequestHandler (XGUIComponent*) override   { note ("toggle"); }
    void XguiIODeSelectRequestHandler (XGUIComponent*) override         { note ("pin deselect"); }
    void XguiIOSelectRequestHandler (XGUIComponent*) override           { note ("pin select"); }
    void XguiIOMultipleSelectRequestHandler (XGUIComponent*) override   { note ("pin multiple select"); }
    void XguiIOToggleSelectRequestHandler (XGUIComponent*) override     { note ("pin toggle"); }
    void XguiLinkDeSelectRequestHandler (XGUIComponent*) override       { note ("cable deselect"); }
    void XguiLinkSelectRequestHandler (XGUIComponent*) override         { note ("cable select"); }
    void XguiLinkMultipleSelectRequestHandler (XGUIComponent*) override { note ("cable multiple select"); }
    void XguiLinkToggleSelectRequestHandler (XGUIComponent*) override   { note ("cable toggle"); }
    void XguiLinkStartEndSelectRequestHandler (XGUIComponent*) override   { note ("cable end select"); }
    void XguiLinkStartEndDeSelectRequestHandler (XGUIComponent*) override { note ("cable end deselect"); }
    void XguiComponentOpenRequestHandler (XGUIComponent*) override      { note ("open"); }
    void XguiComponentPageRequestHandler (XGUIComponent*, int kind) override { note ("page " + juce::String (kind)); }
    void XguiComponentEditRequestHandler (XGUIComponent*) override      { note ("edit"); }
    void XguiComponentRemovedHandler (XGUIComponent*) override          { note ("removed"); }
    void XguiIORemovedHandler (XGUIComponent*) override                 { note ("pin removed"); }
    void XguiLinkRemovedHandler (XGUIComponent*) override               { note ("cable removed"); }
    void XguiComponentDanteConnectionRequestHandler (XGUIComponent*, int, int) override { note ("route"); }
    void XguiComponentDanteLocateIOObjectRequestHandler (XGUIComponent*, int, int, XGUIComponent*& found) override
    {
        found = nullptr;
        note ("locate");
    }
    void XguiRepaintRequestHandler() override                           { note ("repaint"); }
    void XguiCollectSelectedComponentsHandler (juce::Array<XGUIComponent*>& components) override
    {
        for (auto* component : selection)
            components.addIfNotAlreadyThere (component);

        note ("collect");
    }
    void XguiOperateModePressHandler (XGUIComponent*) override          { note ("operate press"); }
    void XguiMoveBeginHandler() override                                { note ("move begin"); }
    void XguiMoveEndHandler() override                                  { note ("move end"); }
    void XguiMoveByHandler (int dx, int dy, int dw, int dh) override
    {
        note ("move by " + juce::StringArray { juce::String (dx), juce::String (dy),
                                               juce::String (dw), juce::String (dh) }.joinIntoString (" "));
    }
    void XguiDeleteSelectionRequestHandler() override                   { note ("delete"); }
    void XguiCopySelectionRequestHandler() override                     { note ("copy"); }
    void XguiPasteRequestHandler() override                             { note ("paste"); }
    void XguiBringToFrontRequestHandler() override                      { note ("to front"); }
    void XguiSendToBackRequestHandler() override                        { note ("to back"); }
    void XguiCopyValueToPresetRequestHandler (int preset) override      { note ("to preset " + juce::String (preset)); }
    void XguiRemovePresetRequestHandler (int preset) override           { note ("remove preset " + juce::String (preset)); }

protected:
    void note (const juce::String& call)
    {
        journal.add (name + " " + call);

        if (duringCall)
            duringCall (call);
    }

private:
    juce::String name;
    juce::StringArray& journal;
};
