/*
 * Takes one application object through initialise and shutdown by hand and checks that a windowed
 * message box presenter is registered between the two calls and gone after them.
 */
#include "app/HarborlineApplication.h"
#include "gui/widgets/GuiMessageBoxPresenter.h"
#include "gui/widgets/XDisplayPreparation.h"
#include "XSettingsSandbox.h"

#include <gtest/gtest.h>

TEST (HarborlineApplication, RegistersTheWindowedMessageBoxesForItsLifeTime)
{
    XSettingsSandbox sandbox;
    XDisplayPreparation display;
    ASSERT_TRUE (display.XisReady()) << "this test needs an X display (run it under xvfb-run -a)";
    juce::ScopedJuceInitialiser_GUI gui;
    // The registration is shared by the whole process, so a leftover presenter would blur the
    // checks below.
    ASSERT_EQ (XMessageBoxPresenter::getInstance(), nullptr);

    // The test makes the application object itself; the framework only needs
    // to know that this process is an application.
    const juce::ScopedValueSetter<juce::JUCEApplicationBase::CreateInstanceFunction> standalone (
        juce::JUCEApplicationBase::createInstance, [] () -> juce::JUCEApplicationBase* { return nullptr; });

    HarborlineApplication application;
    application.initialise ({});

    EXPECT_NE (dynamic_cast<GuiMessageBoxPresenter*> (XMessageBoxPresenter::getInstance()), nullptr)
        << "the lower libraries' boxes reach the windowed presenter";

    // The application object still exists at the next check, so shutdown itself, not the
    // destructor, has to withdraw the presenter.
    application.shutdown();
    EXPECT_EQ (XMessageBoxPresenter::getInstance(), nullptr) << "nothing points at the presenter once the application goes";
}
