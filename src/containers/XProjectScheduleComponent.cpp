/*
 * Holds one schedule entry: a preset number, start and end times in milliseconds, and a repeat
 * type. The entry has two written forms: the XML element that stores the raw numbers and can be
 * loaded again, and a configuration line in which the same values become readable dates, times and
 * a type name. The setters mark the entry modified, whereas initialising, cloning and loading
 * assign the fields directly and so bypass the setters' side effects.
 */
#include "containers/XProjectScheduleComponent.h"

#include "containers/XContainerXMLNames.h"
#include "foundation/XLog.h"
#include "foundation/XXmlText.h"
#include "model/XBoundedAttributes.h"
#include "model/XDefinitionAttributes.h"
#include "model/XObjectXMLWriting.h"

#include <array>

namespace Attributes = XObjectXMLNames::Attributes;

namespace
{
    constexpr juce::uint16 noPresetID = 200;

    // Indexed by the schedule type, so 0 is OneTime and 4 is Yearly. The project XML saves the
    // index, so reordering these names would change the meaning of saved entries.
    const std::array<const char*, 5> typeNames { "OneTime", "Daily", "Weekly", "Monthly", "Yearly" };

    // The value goes in as it is, without entity encoding. That suits the present callers, which
    // pass only numbers, formatted dates and times, and the fixed type names; free text would need
    // encoding first.
    void appendAttribute (juce::String& line, const char* name, const juce::String& value)
    {
        line << " " << name << "=\"" << value << "\"";
    }

    // juce::Time counts months from 0, hence the + 1: 5 March 2024 has month 2 and gives
    // "2024-03-05". Fields are in local time.
    juce::String dateText (const juce::Time& time)
    {
        return juce::String::formatted ("%04d-%02d-%02d", time.getYear(), time.getMonth() + 1, time.getDayOfMonth());
    }

    // Compares instead of subtracting, because a difference of two 64-bit times may not fit the
    // int result.
    template <typename Value>
    int compareValues (const Value& a, const Value& b)
    {
        return a < b ? -1 : (b < a ? 1 : 0);
    }
}

XProjectScheduleComponent::XProjectScheduleComponent() = default;

XProjectScheduleComponent::~XProjectScheduleComponent() = default;

//==============================================================================
void XProjectScheduleComponent::XobjectInitialize()
{
    XNamedComponent::XobjectInitialize();

    // The clock is read once so that start and end are exactly equal.
    const auto now = juce::Time::currentTimeMillis();
    presetNumber = 1000;
    startDateTime = now;
    endDateTime = now;
    scheduleType = oneTime;
}

void XProjectScheduleComponent::XobjectClone (XBaseObject& target, bool complete) const
{
    XNamedComponent::XobjectClone (target, complete);

    auto* entry = dynamic_cast<XProjectScheduleComponent*> (&target);

    if (entry == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XProjectScheduleComponent::XobjectClone: Invalid object type!");
        return;
    }

    entry->presetNumber = presetNumber;
    entry->startDateTime = startDateTime;
    entry->endDateTime = endDateTime;
    entry->scheduleType = scheduleType;
}

bool XProjectScheduleComponent::XloadXMLAttribute (const juce::XmlElement& element)
{
    using namespace XDefinitionAttributes;

    if (! XNamedComponent::XloadXMLAttribute (element))
        return false;

    constexpr auto origin = "XProjectScheduleComponent::XloadXMLAttribute";

    // Absent attributes give preset 200 and time 0, the start of 1970. The reads stop at the first
    // failure, so fields read before it keep their new values.
    if (! XBoundedAttributes::readField (element, Attributes::presetId, noPresetID, presetNumber, origin)
        || ! XBoundedAttributes::readField (element, Attributes::dateTime, juce::int64 (0), startDateTime, origin)
        || ! XBoundedAttributes::readField (element, Attributes::endDate, juce::int64 (0), endDateTime, origin))
        return false;

    // Assigned directly because XsetScheduleType could overwrite the end date just loaded. The
    // range is not checked here; XwriteScheduleConfigLine deals with a type that has no name.
    scheduleType = XreadInteger (element, Attributes::type);
    return true;
}

bool XProjectScheduleComponent::XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const
{
    using XObjectXML::XwriteAttribute;

    if (! XNamedComponent::XsaveXMLAttribute (stream, flag2, flag3))
        return false;

    // An entry for preset 200 is saved without its dates and type as well. 1000, the initial
    // number, is written like any other.
    if (presetNumber == noPresetID)
        return true;

    return XwriteAttribute (stream, Attributes::presetId, presetNumber)
        && XwriteAttribute (stream, Attributes::dateTime, startDateTime)
        && XwriteAttribute (stream, Attributes::endDate, endDateTime)
        && XwriteAttribute (stream, Attributes::type, scheduleType);
}

bool XProjectScheduleComponent::XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    using namespace XObjectXMLNames;

    return XUtility::writeToStream (stream, Framing::elementStart, Elements::scheduleObject)
        && XSizableComponent::XsaveXML (stream, flag1, flag2, flag3)
        && XUtility::writeToStream (stream, Framing::endTagStart, Elements::scheduleObject, Framing::endTagEnd);
}

//==============================================================================
void XProjectScheduleComponent::XsetStartDateTime (juce::int64 milliseconds)
{
    startDateTime = milliseconds;
    XsetModified (true);
}

void XProjectScheduleComponent::XsetEndDateTime (juce::int64 milliseconds)
{
    endDateTime = milliseconds;
    XsetModified (true);
}

void XProjectScheduleComponent::XsetScheduleType (int type)
{
    // A one-time entry has no end of its own, so becoming a repeating one gives it an end
    // millisecondsPerDay after the start. The old type must be tested before it is overwritten; a
    // change from Daily to Weekly keeps the end date.
    if (scheduleType == oneTime && type != oneTime)
        endDateTime = startDateTime + millisecondsPerDay;

    scheduleType = type;
    XsetModified (true);
}

//==============================================================================
juce::String XProjectScheduleComponent::getTypeName (int type)
{
    if (type < 0 || type >= (int) typeNames.size())
        return {};

    return typeNames[(size_t) type];
}

bool XProjectScheduleComponent::XwriteScheduleConfigLine (juce::OutputStream& stream) const
{
    namespace Line = XContainerXMLNames::ScheduleLine;

    const auto typeName = getTypeName (scheduleType);

    // A type from a file beyond the known ones has no name for the device to read.
    if (typeName.isEmpty())
    {
        XUtility::XlogMessageString (XUtility::XlogError,
                                     "XProjectScheduleComponent::XwriteScheduleConfigLine: Invalid schedule type:"
                                         + juce::String (scheduleType));
        // Nothing has been written, yet the answer is true: the entry is skipped, and false is
        // left to mean that the stream failed.
        return true;
    }

    const juce::Time start (startDateTime);
    // A one-time entry may still hold an end date from an earlier repeating type, so the start
    // date is written for both.
    const juce::Time end (scheduleType == oneTime ? startDateTime : endDateTime);

    juce::String line ("<");
    line << Line::element;
    appendAttribute (line, Line::type, typeName);
    appendAttribute (line, Line::preset, juce::String (presetNumber));
    appendAttribute (line, Line::startDate, dateText (start));
    appendAttribute (line, Line::endDate, dateText (end));
    // Only the start supplies a time of day; the end contributes just its date.
    appendAttribute (line, Line::time, juce::String::formatted ("%02d:%02d", start.getHours(), start.getMinutes()));
    // Month, day and weekday are written for every type and without padding. A start on Tuesday 5
    // March 2024 gives 3, 5 and 2, since juce::Time counts weekdays from Sunday as 0.
    appendAttribute (line, Line::month, juce::String (start.getMonth() + 1));
    appendAttribute (line, Line::day, juce::String (start.getDayOfMonth()));
    appendAttribute (line, Line::dayOfWeek, juce::String (start.getDayOfWeek()));
    line << "></" << Line::element << ">\n";

    return XUtility::XwriteStringToStream (line, stream);
}

int XProjectScheduleComponent::XcompareByName (const XProjectScheduleComponent* other) const
{
    // A missing entry counts as equal, so a null argument never decides an order.
    if (other == nullptr)
        return 0;

    const auto order = XgetName().compare (other->XgetName());
    // String comparison promises only the sign of its result, so it is reduced to -1, 0 or 1, as
    // compareValues returns for dates.
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

int XProjectScheduleComponent::XcompareByStartDateTime (const XProjectScheduleComponent* other) const
{
    if (other == nullptr)
        return 0;

    return compareValues (startDateTime, other->startDateTime);
}
