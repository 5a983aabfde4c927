#pragma once

/**
    What a protocol builder widget tells its owner. Every operation only says
    that something happened in the widget that calls it; the owner reads what
    it needs from the records. Bodies are empty, so an owner overrides only
    what it reacts to.
*/
class XGUIBuilderComponentListener
{
public:
    virtual ~XGUIBuilderComponentListener() = default;

    /** The widget has just given itself a new size. */
    virtual void XcomponentSizeChanged() {}

    /** The NAME of a key or device parameter definition changed. */
    virtual void XparameterKeyDefinitionChanged() {}

    /** The DEFAULT of a parameter definition changed. */
    virtual void XparameterKeyValueChanged() {}

    /** A field's data source or type changed to or from the checksum kind. */
    virtual void XfieldKindChanged() {}
};
