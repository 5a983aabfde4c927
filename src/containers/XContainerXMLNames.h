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

    /** The editing attributes record that containers create. */
    inline constexpr int containerEditingAttributesTypeID = 231001;
}
