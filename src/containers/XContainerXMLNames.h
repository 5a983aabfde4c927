#pragma once

/**
    Names and values of the object XML that only the containers read. The
    element and attribute names shared with the model are in
    model/XObjectXMLNames.h. Compile-time constants.
*/
namespace XContainerXMLNames
{
    /** DEF_NAME values that turn the image and line drawing identifiers of
        older files into the system view's Dante transmitter and receiver. */
    inline constexpr const char* danteTransmitterDefinitionName = "SYSTEM_DANTE_IO_TRANSMITTER";
    inline constexpr const char* danteReceiverDefinitionName = "SYSTEM_DANTE_IO_RECEIVER";

    inline constexpr int drawingImageTypeID = 70015;
    inline constexpr int drawingLineTypeID = 70016;
    inline constexpr int danteTransmitterTypeID = 70019;
    inline constexpr int danteReceiverTypeID = 70020;

    /** The DSP binding line of a 3rd party control entry in the site
        manager's translation table. */
    namespace BindingLine
    {
        inline constexpr const char* element = "DSP";
        inline constexpr const char* controlID = "CONTROL_ID";
        inline constexpr const char* device = "DEV";
        inline constexpr const char* ownerName = "NAME";
        inline constexpr const char* moduleType = "MT";
        inline constexpr const char* moduleID = "MOD";
        inline constexpr const char* channel = "CH";
        inline constexpr const char* aux = "AUX";
        inline constexpr const char* parameter = "PARAM";
        inline constexpr const char* precision = "PRECISION";
    }

    /** The schedule configuration file ("systemScheduler.conf") and its
        lines, one per schedule entry. */
    namespace ScheduleLine
    {
        inline constexpr const char* fileName = "systemScheduler.conf";
        inline constexpr const char* list = "SCHEDULE_LIST";
        inline constexpr const char* element = "SCHEDULE";
        inline constexpr const char* type = "TYPE";
        inline constexpr const char* preset = "PRESET";
        inline constexpr const char* startDate = "START_DATE";
        inline constexpr const char* endDate = "END_DATE";
        inline constexpr const char* time = "TIME";
        inline constexpr const char* month = "MONTH";
        inline constexpr const char* day = "DAY";
        inline constexpr const char* dayOfWeek = "DAY_OF_WEEK";
    }

    /** The site manager's list of the project's DSP devices ("project.conf"). */
    namespace WebConfig
    {
        inline constexpr const char* fileName = "project.conf";
        inline constexpr const char* project = "PROJECT";
        inline constexpr const char* name = "NAME";
        inline constexpr const char* device = "DEVICE";
        inline constexpr const char* id = "ID";
    }

    /** The compiled control schematic the project's compile pass writes. */
    inline constexpr const char* projectControlSchematicFileName = "ProjectControlSchematic.xml";

    /** The root of the generated configuration files and the declaration
        they start with. */
    inline constexpr const char* configRoot = "TAVRIN";
    inline constexpr const char* configDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>";

    /** The editing attributes record that containers create. */
    inline constexpr int containerEditingAttributesTypeID = 231001;
}
