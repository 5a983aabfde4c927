/*
    Harborline web control pages: buttons and page buttons.

    A push (action) button sends its action value on every press. A toggle
    button (momentary buttons too: the page cannot tell them apart) switches
    between the bottom and the top of its range, the other way round when it
    is inverted. The off mask carries the off look over the on look of the
    object: the off image or colour. Page buttons open their page.
*/
"use strict";

class XButton extends XControl
{
    get isAction ()
    {
        return this.entry.actionValue !== undefined;
    }

    get onValue ()
    {
        return this.entry.reverse ? this.range.minimum : this.range.maximum;
    }

    get offValue ()
    {
        return this.entry.reverse ? this.range.maximum : this.range.minimum;
    }

    place ()
    {
        super.place();
        XdressButton (this.root, this.entry, this.part ("OffMask"));
    }

    build ()
    {
        this.pressed = false;
        this.nameBox = this.part ("Name");
        const action = this.part ("Action");

        action.addEventListener ("pointerdown", event =>
        {
            if (event.button !== 0 || ! this.operable)
                return;

            this.pressed = true;

            if (this.isAction)
                this.set (Number (this.entry.actionValue), true);
            else
                this.set (this.isOn (this.value) ? this.offValue : this.onValue, true);
        });

        const release = () =>
        {
            this.pressed = false;

            if (this.value !== null)
                this.show (this.value);
        };

        action.addEventListener ("pointerup", release);
        action.addEventListener ("pointerleave", release);
        this.show (null);
    }

    isOn (value)
    {
        if (this.isAction)
            return this.pressed;

        return value !== null && value !== this.offValue;
    }

    show (value)
    {
        const on = this.isOn (value);
        const mask = this.part ("OffMask");

        if (mask !== null)
            mask.style.visibility = on ? "hidden" : "visible";

        this.nameBox.textContent = on && this.entry.objOnLabel ? this.entry.objOnLabel : (this.entry.objLabel || "");
    }
}

/** A button that opens another page of the site. */
class XPageButton extends XPageItem
{
    place ()
    {
        super.place();
        XdressButton (this.root, this.entry, null);
    }

    build ()
    {
        this.part ("Name").textContent = this.entry.objLabel || "";
        this.part ("Action").addEventListener ("click", () =>
        {
            if (this.entry.page)
                window.location.href = this.entry.page;
        });
    }
}

/** The on look on the object, the off look on its mask, by kind. */
function XdressButton (root, entry, offMask)
{
    const kind = entry.objType;
    root.classList.add (kind.indexOf ("Round") >= 0 ? "XButtonRound"
                        : kind.indexOf ("Image") >= 0 ? "XButtonImage"
                        : kind.indexOf ("Simple") >= 0 ? "XButtonSimple"
                        : kind.indexOf ("Color") >= 0 || kind.startsWith ("Page") ? "XButtonColour"
                        : "XButtonPlain");
    root.style.borderColor = XcssColour (entry.borderColor);

    if (kind.indexOf ("Image") >= 0)
    {
        XshowPanelImage (root, entry.onImage || entry.image, "");
        XshowPanelImage (offMask, entry.image, "");
    }
    else if (! root.classList.contains ("XButtonPlain"))
    {
        root.style.backgroundColor = XcssColour (entry.objColor);

        if (offMask !== null)
            offMask.style.backgroundColor = XcssColour (entry.objOffColor);
    }
}

XregisterKind (["ActionButton", "ToggleButton", "ToggleColorButton", "ToggleRoundButton", "ActionImageButton",
                "ToggleImageButton", "ActionSimpleButton", "ToggleSimpleButton"], XButton);
XregisterKind (["PageButton", "PageImageButton"], XPageButton);
