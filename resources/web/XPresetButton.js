/*
    Harborline web control pages: preset buttons. A press sends the preset
    number to the preset parameter, every time (the same preset may be
    recalled again). The button shows the preset's number and name.
*/
"use strict";

class XPresetButton extends XControl
{
    static get noPreset ()
    {
        return 1000;
    }

    place ()
    {
        super.place();
        this.paintBox();
    }

    build ()
    {
        const preset = Number (this.entry.presetID);
        this.part ("Number").textContent = preset === XPresetButton.noPreset ? "--" : "P" + preset;
        this.part ("Name").textContent = this.entry.presetNameString || "";

        this.part ("Action").addEventListener ("click", () =>
        {
            if (preset !== XPresetButton.noPreset)
                this.set (preset, true);
        });
    }

    refresh ()
    {
        super.refresh();
        this.root.classList.toggle ("XPresetRecalled", this.value === Number (this.entry.presetID));
    }

    show ()
    {
    }
}

XregisterKind (["PresetButton"], XPresetButton);
