#pragma once

#include "model/XNamedComponent.h"

/**
    One timed preset recall of the project schedule: at the start date and
    time, once or repeating daily, weekly, monthly or yearly until the end
    date, the installation recalls a project preset.

    Saved as "SCHEDULE_OBJECT": the named attributes and, unless the preset
    is 200 (no preset), PRESET_ID, DATETIME, END_DATE (milliseconds since
    1970, UTC) and TYPE. Absent on load: preset 200, times 0, type 0.

    For the devices it writes one line of a schedule configuration file, with
    the calendar values of its times in the computer's local time zone.

    Owned by a schedule container (XProjectScheduleContainer). Message thread
    only. A clone into another class is logged; a failed write gives false.
*/
class XProjectScheduleComponent : public XNamedComponent
{
public:
    enum ScheduleType
    {
        oneTime = 0,
        daily = 1,
        weekly = 2,
        monthly = 3,
        yearly = 4
    };

    static constexpr juce::int64 millisecondsPerDay = 86400000;

    XProjectScheduleComponent();
    ~XProjectScheduleComponent() override;

    //==============================================================================
    /** The named initialisation; then preset 1000, start and end now, type one-time. */
    void XobjectInitialize() override;

    /** The named copy; then, into another entry, preset, times and type.
        Another target logs "XProjectScheduleComponent::XobjectClone: Invalid
        object type!". */
    void XobjectClone (XBaseObject& target, bool complete) const override;

    /** The named attributes (a failure fails the entry), then the four values. */
    bool XloadXMLAttribute (const juce::XmlElement& element) override;
    bool XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const override;

    /** The whole "SCHEDULE_OBJECT" element. */
    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override;

    //==============================================================================
    /** Store the time and mark the entry modified. */
    void XsetStartDateTime (juce::int64 milliseconds);
    void XsetEndDateTime (juce::int64 milliseconds);

    /** Leaving one-time puts the end one day after the start; then the type
        is stored and the entry marked modified. */
    void XsetScheduleType (int type);

    /** Stores the preset number; marks nothing modified. */
    void XsetPresetID (juce::uint16 presetID) noexcept      { presetNumber = presetID; }

    juce::int64 XgetStartDateTime() const noexcept          { return startDateTime; }
    juce::int64 XgetEndDateTime() const noexcept            { return endDateTime; }
    int XgetScheduleType() const noexcept                   { return scheduleType; }
    juce::uint16 XgetPresetID() const noexcept              { return presetNumber; }

    //==============================================================================
    /** Writes the entry's configuration line in one write: "<SCHEDULE" with
        TYPE (its name), PRESET, START_DATE, END_DATE (the start date for a
        one-time entry), TIME, MONTH, DAY and DAY_OF_WEEK (0 Sunday), then
        "></SCHEDULE>" and a line feed. An entry of an unknown type has no
        line: it is logged and skipped (true). False when the write fails. */
    bool XwriteScheduleConfigLine (juce::OutputStream& stream) const;

    /** -1, 0 or 1 as this entry sorts before, with or after the other; a
        missing other compares equal. By name: exact and case-sensitive. */
    int XcompareByName (const XProjectScheduleComponent* other) const;
    int XcompareByStartDateTime (const XProjectScheduleComponent* other) const;

    /** The name a type has in the configuration file; empty outside 0 to 4. */
    static juce::String getTypeName (int type);

private:
    juce::uint16 presetNumber = 1000;
    juce::int64 startDateTime = 0;
    juce::int64 endDateTime = 0;
    int scheduleType = oneTime;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XProjectScheduleComponent)
};
