#include "ScreenshotRegistry.h"
#include "app/Console.h"
#include "app/NetworkProfile.h"
#include "app/StartUpRegistrations.h"
#include "containers/XProjectContainer.h"
#include "foundation/XSystemSettings.h"
#include "gui/widgets/BusyNotice.h"
#include "gui/widgets/WindowRelayout.h"
#include "gui/widgets/XLookAndFeel.h"
#include "model/XBaseObject.h"
#include "model/XNamedComponent.h"
#include "services/ServiceLifecycle.h"
#include "text/XTextTables.h"

#include "XFakeMessageBoxPresenter.h"
#include "XMessageLoop.h"
#include "XScopedEnvironmentVariable.h"
#include "XSettingsSandbox.h"
#include "XTemporaryFolder.h"

namespace
{
    constexpr int menuBarHeight = 24;
    constexpr int startTimeoutMs = 20000;

    /**
        The main window's contents: the menu bar over a Console started
        offline in a home of its own. The Console's teardown lets go of what
        the whole process shares (the default look-and-feel among it); the
        sheet puts the look the pictures after it draw with back.
    */
    class MainWindowSheet final : public juce::Component
    {
    public:
        /** The window at the default size a new user meets, or at a large one. */
        explicit MainWindowSheet (juce::Point<int> size)
        {
            addAndMakeVisible (menuBar);
            console = std::make_unique<Console>();
            // Straight to the network view, without the start-up dialog.
            XSystemSettings::XgetSystemSettings().displayStartup = false;
            addAndMakeVisible (*console);
            console->XsetMenuBarComponent (&menuBar);
            menuBar.setModel (console.get());
            setSize (size.x, size.y);
            started = runUntil ([this] { return console->getNetworkViewPanel() != nullptr && ! console->isBuilding()
                                                && console->getStartUpState() == Console::startUpIdle; },
                                startTimeoutMs);
        }

        ~MainWindowSheet() override
        {
            openingNotice.reset();
            menuBar.setModel (nullptr);
            console.reset();
            dispatchPendingMessages();
            ServiceLifecycle::deleteServices();
            juce::LookAndFeel::setDefaultLookAndFeel (&pictureLook);

            // The font heights are shared by the process: those of the pictures' look again.
            if (auto* look = dynamic_cast<XLookAndFeel*> (&pictureLook))
                look->XsetFontSizeScale (look->XgetFontSize());
        }

        void resized() override
        {
            menuBar.setBounds (0, 0, getWidth(), menuBarHeight);
            console->setBounds (0, menuBarHeight, getWidth(), getHeight() - menuBarHeight);
        }

        /** A saved project with a microphone, an amplifier and a speaker, opened as the user would. */
        void openFixtureProject()
        {
            auto object = XBaseObject::XcreateObject (130001);
            auto* project = dynamic_cast<XProjectContainer*> (object.get());

            if (project == nullptr)
                return;

            project->XsetName ("Harbour Hall");
            int x = 60;

            for (const auto& [typeID, name] : { std::pair (70002, "Microphone"), std::pair (70001, "Amplifier"),
                                                std::pair (70000, "Speaker") })
            {
                auto child = XBaseObject::XcreateObject (typeID, project);

                if (auto* component = dynamic_cast<XNamedComponent*> (child.get()))
                {
                    component->XsetName (name);
                    component->setPosition (x, 80);
                    project->XaddChild (std::move (child));
                    x += 220;
                }
            }

            const auto file = files.getFolder().getChildFile ("Harbour Hall.pjxml");

            if (project->XsaveProjectXML (file))
            {
                presenter.fileAnswers = { file };
                console->XopenProject();
            }

            settle();
        }

        /** A font-size setting applied as the preferences apply it: the window laid out again. */
        void applyFontSize (int setting)
        {
            XSystemSettings::XgetSystemSettings().XsetFontSize (setting);
            WindowRelayout::layOutAndRepaint (*this);
            settle();
        }

        /** The notice that covers the window while a project opens, part of the way through. */
        void showOpeningNotice()
        {
            openingNotice = std::make_unique<BusyNotice> (XUtility::XgetMessageText (446));
            openingNotice->setProgress (0.4);
            openingNotice->showOver (*console);
        }

        /** Lets queued layout and repaint requests run. */
        void settle()
        {
            runUntil ([] { return false; }, 300);
        }

        Console& getConsole()   { return *console; }
        bool hasStarted() const { return started; }

    private:
        static XScopedEnvironmentVariable offlineProfile (const XTemporaryFolder& folder)
        {
            const auto file = folder.writeFile ("profile.xml", "<NETWORK_PROFILE/>");
            return XScopedEnvironmentVariable (NetworkProfile::environmentVariable, file.getFullPathName().toRawUTF8());
        }

        juce::LookAndFeel& pictureLook { juce::LookAndFeel::getDefaultLookAndFeel() };
        XSettingsSandbox sandbox;
        XTemporaryFolder files;
        XScopedEnvironmentVariable profile { offlineProfile (files) };
        StartUpRegistrations registrations;
        XFakeMessageBoxPresenter presenter;   // Yes to working offline
        juce::MenuBarComponent menuBar;
        std::unique_ptr<Console> console;
        std::unique_ptr<BusyNotice> openingNotice;
        bool started = false;
    };

    std::unique_ptr<juce::Component> mainWindowWith (juce::Point<int> size,
                                                     const std::function<void (MainWindowSheet&)>& showView)
    {
        auto sheet = std::make_unique<MainWindowSheet> (size);

        if (sheet->hasStarted())
            showView (*sheet);

        sheet->settle();
        return sheet;
    }

    const juce::Point<int> defaultSize { 800, 600 };
    const juce::Point<int> largeSize { 1600, 1000 };

    void showNetworkView (MainWindowSheet& sheet)   { sheet.getConsole().XshowNetworkView(); }
    void showProject (MainWindowSheet& sheet)       { sheet.openFixtureProject(); }
    void showDanteView (MainWindowSheet& sheet)     { sheet.getConsole().XshowDanteView(); }
    void showOpeningNotice (MainWindowSheet& sheet) { sheet.showOpeningNotice(); }

    // "Huge", the largest font: the menu titles take the bar's room from the view buttons.
    void showProjectInHugeFont (MainWindowSheet& sheet)
    {
        sheet.openFixtureProject();
        sheet.applyFontSize (0);
    }

    // Each view at the default size a new user meets, and at a large one.
    const ScreenshotRegistration mainWindowPictures[] {
        { "app_main_window_network_view", [] { return mainWindowWith (defaultSize, showNetworkView); } },
        { "app_main_window_project_view", [] { return mainWindowWith (defaultSize, showProject); } },
        { "app_main_window_dante_view", [] { return mainWindowWith (defaultSize, showDanteView); } },
        { "app_main_window_opening_project", [] { return mainWindowWith (defaultSize, showOpeningNotice); } },
        { "app_main_window_huge_font_project_view", [] { return mainWindowWith (defaultSize, showProjectInHugeFont); } },
        { "app_main_window_large_network_view", [] { return mainWindowWith (largeSize, showNetworkView); } },
        { "app_main_window_large_project_view", [] { return mainWindowWith (largeSize, showProject); } },
        { "app_main_window_large_dante_view", [] { return mainWindowWith (largeSize, showDanteView); } },
    };
}
