#pragma once

#include "gui/editors/XMultiPageEditorPanel.h"
#include "gui/widgets/XTabSelectionTitleBar.h"

class XSchedulerEditor;
class XSM3rdPartyControlEditor;

/**
    The editor panel of the site-manager device: three tabs under the title
    bar, the web-server pages (the multi-page panel with its page list), the
    system scheduler and the 3rd party control elements. Each tab also sets
    the component library's category. The scheduler and 3rd party editors
    are owned by the panel. Message thread only.
*/
class XSiteManagerEditorPanel : public XMultiPageEditorPanel,
                                public XTabSelectionTitleBarListener
{
public:
    static constexpr int tabBarHeight = 25;

    /** The component-library categories of the three tabs. */
    static constexpr int pagesCategory = 4;
    static constexpr int schedulerCategory = 5;
    static constexpr int thirdPartyCategory = 0;

    explicit XSiteManagerEditorPanel (XBaseTitleBarPanel* parent);
    ~XSiteManagerEditorPanel() override;

    /** Takes the control-panel editors as the web-server pages and the
        scheduler and 3rd party editors as the other tabs (all taken over
        from the list). A container that is no site-manager device is logged
        and changes nothing. */
    void XsetSiteManagerEditors (XBaseEditor* ownerEditor, juce::OwnedArray<XBaseObject>& editors, XBaseContainer* siteContainer);

    int XgetCurrentTab() const noexcept                     { return currentTab; }
    XTabSelectionTitleBar& getTabBar() noexcept             { return *tabBar; }

    void XtabSelectionChanged (int tabIndex, const juce::String& tabName) override;

    void resized() override;

private:
    void showSpecialEditor (XBaseEditor* special);

    std::unique_ptr<XTabSelectionTitleBar> tabBar;
    juce::Label background;
    int currentTab = 0;
    std::unique_ptr<XSchedulerEditor> schedulerEditor;
    std::unique_ptr<XSM3rdPartyControlEditor> thirdPartyEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XSiteManagerEditorPanel)
};
