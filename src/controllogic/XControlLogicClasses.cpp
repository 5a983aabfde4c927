#include "controllogic/XControlLogicClasses.h"

#include "controllogic/XCTLLogicGateComponents.h"
#include "controllogic/XControlSchematicContainer.h"
#include "model/XObjectClassRegistry.h"

namespace
{
    template <typename ObjectType>
    XObjectClassRegistry::XCreator makeCreator()
    {
        return [] (XBaseObject*, void*) -> std::unique_ptr<XBaseObject> { return std::make_unique<ObjectType>(); };
    }
}

void XregisterControlLogicClasses()
{
    XObjectClassRegistry::XregisterClass ("XCTLAND____CComponent", makeCreator<XCTLAND____CComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLOR_____CComponent", makeCreator<XCTLOR_____CComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLNOT____CComponent", makeCreator<XCTLNOT____CComponent>());
    XObjectClassRegistry::XregisterClass ("XCTLXOR____CComponent", makeCreator<XCTLXOR____CComponent>());
    XObjectClassRegistry::XregisterClass ("XControlSchematicContainer", makeCreator<XControlSchematicContainer>());
}
