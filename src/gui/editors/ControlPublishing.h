#pragma once

class XComponent;

/**
    Which panel controls the site manager may publish to outside control
    systems.
*/
namespace ControlPublishing
{
    /** True when the component's definition is no panel-control definition
        (also without one) or is meant for rack-family devices only
        (DRAVIK_ONLY): the rule of XCompilableComponent::XisControlDefinitionFlagSet,
        asked of a compilable module through it and of any other component
        (a panel control is none) directly. */
    bool isUnpublishable (const XComponent& component);
}
