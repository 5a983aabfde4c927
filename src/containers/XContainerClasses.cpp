#include "containers/XContainerClasses.h"

#include "containers/XControlPanelMiniContainer.h"
#include "containers/XControlPanelPCContainer.h"
#include "containers/XControlPanelTouchContainer.h"
#include "containers/XControlPanelWebContainer.h"
#include "containers/XDravikControlPanelContainer.h"
#include "containers/XPelmaPanelContainer.h"
#include "containers/XProjectThirdPartyControlComponent.h"
#include "containers/XProjectThirdPartyControlContainer.h"
#include "containers/XProjectWebServerContainer.h"
#include "model/XObjectClassRegistry.h"

namespace
{
    template <typename ObjectType>
    XObjectClassRegistry::XCreator makeCreator()
    {
        return [] (XBaseObject*, void*) -> std::unique_ptr<XBaseObject> { return std::make_unique<ObjectType>(); };
    }
}

void XregisterContainerClasses()
{
    XObjectClassRegistry::XregisterClass ("XControlPanelTouchContainer", makeCreator<XControlPanelTouchContainer>());
    XObjectClassRegistry::XregisterClass ("XControlPanelPCContainer", makeCreator<XControlPanelPCContainer>());
    XObjectClassRegistry::XregisterClass ("XControlPanelMiniContainer", makeCreator<XControlPanelMiniContainer>());
    XObjectClassRegistry::XregisterClass ("XControlPanelWebContainer", makeCreator<XControlPanelWebContainer>());
    XObjectClassRegistry::XregisterClass ("XDravikControlPanelContainer", makeCreator<XDravikControlPanelContainer>());
    XObjectClassRegistry::XregisterClass ("XPelmaPanelContainer", makeCreator<XPelmaPanelContainer>());
    XObjectClassRegistry::XregisterClass ("XProjectWebServerContainer", makeCreator<XProjectWebServerContainer>());
    XObjectClassRegistry::XregisterClass ("XProjectThirdPartyControlContainer",
                                          makeCreator<XProjectThirdPartyControlContainer>());
    XObjectClassRegistry::XregisterClass ("XProjectThirdPartyControlComponent",
                                          makeCreator<XProjectThirdPartyControlComponent>());
}
