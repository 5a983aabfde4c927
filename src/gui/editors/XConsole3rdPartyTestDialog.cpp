#include "gui/editors/XConsole3rdPartyTestDialog.h"

#include "foundation/XTextLookup.h"
#include "gui/widgets/XDialogRank.h"
#include "gui/widgets/XDialogRegistry.h"

namespace
{
    std::unique_ptr<XConsole3rdPartyTestDialog>& instance()
    {
        static std::unique_ptr<XConsole3rdPartyTestDialog> dialog;
        return dialog;
    }
}

XConsole3rdPartyTestDialog* XConsole3rdPartyTestDialog::XgetInstance()
{
    if (instance() == nullptr)
    {
        instance().reset (new XConsole3rdPartyTestDialog());
        XDialogRegistry::enrolDialog (XDialogRank::thirdPartyTest, instance().get(), [] { XdeleteInstance(); });
    }

    return instance().get();
}

XConsole3rdPartyTestDialog* XConsole3rdPartyTestDialog::XgetExistingInstance() noexcept
{
    return instance().get();
}

void XConsole3rdPartyTestDialog::XdeleteInstance()
{
    instance().reset();
}

XConsole3rdPartyTestDialog::XConsole3rdPartyTestDialog()
{
    viewport.setViewedComponent (&screen, false);
    addAndMakeVisible (viewport);

    okButton.setButtonText (XTextLookup::XgetInstance().XgetGUIText (79));
    okButton.addListener (this);
    addAndMakeVisible (okButton);

    setSize (700, 430);
}

XConsole3rdPartyTestDialog::~XConsole3rdPartyTestDialog()
{
    okButton.removeListener (this);
}

void XConsole3rdPartyTestDialog::XstartTest (XDSP3rdPartyParameterID* tested, int kind)
{
    parameter = tested;
    screen.XstartTest (tested, kind);
}

void XConsole3rdPartyTestDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xffbfc6cd));
}

void XConsole3rdPartyTestDialog::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    viewport.setBounds (0, 0, w - 4, h - 54);
    screen.setSize (w - 4 < 700 ? 680 : w - 24, screen.getHeight());
    okButton.setBounds ((w - 74) / 2, h - 39, 70, 30);
}

void XConsole3rdPartyTestDialog::buttonClicked (juce::Button* button)
{
    if (button != &okButton)
        return;

    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (0);
}
