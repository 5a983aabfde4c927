#pragma once

/**
    Tells the factory how to build the classes of the schematic library that
    the type identifier table names: the compilable point and link (80001,
    80003, 90001, 90003), the six point kinds of DSP modules and control-logic
    blocks (280000, 280001, 280006, 280017 to 280019), their link kinds
    (290000, 290001, 290006, 290014 to 290016), the three physical card point
    kinds (280014 to 280016), the module preset (230000), the third-party
    control list (230003), the DSP editing record (231002), the DSP
    processing and IO modules and the card modules of every DSP module
    definition identifier.

    The application calls it once at start-up, before it creates any object;
    tests call it before they make points. Calling it again re-registers the
    same creators. Message thread.
*/
void XregisterSchematicClasses();
