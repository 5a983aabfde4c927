#pragma once

#include "model/XSizableComponent.h"

/**
    A sizable component with a name that stays unique among the children of
    its container when that container keeps a unique-name table. Containers,
    devices, modules, system components and physical devices are named
    components.

    The name is shown in the property sheet (row 1), drawn in a bar at the top
    of the component's box in the system drawing, written as the label of the
    component's web-panel script entry and copied into its bill-of-material
    entry. Renaming goes through XreplaceName, which keeps the container's
    table in step; XsetName stores a name without any check.

    Saved (after the sizable attributes): NAME when not empty,
    entity-encoded; absent on load: empty. "Name" after initialisation.

    Message thread. A refused property edit shows a warning box (through the
    message-box presenter) and returns false.
*/
class XNamedComponent : public XSizableComponent
{
public:
    static constexpr const char* initialName = "Name";

    XNamedComponent();

    //==============================================================================
    void XobjectInitialize() override;

    /** The sizable copy; then, when the target is named, the name unchanged:
        the container that takes the copy makes it unique. */
    void XobjectClone (XBaseObject& target, bool complete) const override;

    bool XloadXMLAttribute (const juce::XmlElement& element) override;
    bool XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const override;

    /** The sizable rows, then row 1, the name (read-only on the same terms). */
    bool XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2) override;

    /** The sizable rows first; row 1 renames: the same name gives false and
        nothing else, an empty name the warning of message row 90, a name in
        use the warning of message row 155, a name too long for where it goes
        that of row 458 (all false, the old name kept); a new name is taken
        and marks the component modified. */
    bool XsetPropertyValue (int propertyNumber, const juce::var& value) override;

    /** The sizable drawing and then the name bar, unless the component is a
        container that draws its children. */
    bool XexportDXFWithColour (juce::OutputStream& dxf, juce::Point<int> origin, juce::Point<int> extent,
                               int& handleCounter, juce::uint32 colour) override;

    /** Copies the name into the entry, then numbers and files it as
        XComponent does. A null entry logs "XNamedComponent::XfillBOMList:
        null bomData" and leaves added alone. */
    void XfillBOMList (std::unique_ptr<XBOMItem>& item, bool add, bool& added,
                       juce::OwnedArray<XBOMItem>& list, bool asEquipment,
                       int& equipmentCounter, int& cableCounter) override;

    /** The sizable lines and then the label line: the name with line breaks
        turned into blanks, escaped for the script. */
    bool XgenerateWebFiles (juce::OutputStream* pageStream, juce::OutputStream* scriptStream,
                            ParameterPageMap& pageMap, int pageIndex, int& objectCounter) override;

    //==============================================================================
    /** Renames the component under the container's uniqueness rule. The same
        name is accepted at once. False, logged, and the old name kept, when
        the parent is no container, the container's table already holds the
        new name or finds it too long for where it goes, or it does not hold
        the old one (the new one is then taken out of the table again). Sets
        no modified mark: the caller does. */
    bool XreplaceName (const juce::String& newName);

    /** Stores the name as given: no check, no table, no change message. */
    void XsetName (const juce::String& newName)          { name = newName; }

    const juce::String& XgetName() const noexcept        { return name; }

private:
    /** False when the container's table finds the name too long. */
    bool fitsContainer (const juce::String& newName) const;

    juce::String name;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XNamedComponent)
};
