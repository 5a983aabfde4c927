/*
    Harborline web control pages: the core every page loads first.

    The page's object list (XObjectList_n.js) fills G_objectList with one entry
    per control and then calls XobjectListInit. The core pairs each entry with
    its markup, hands it to the maker its kind registered (XregisterKind), and
    keeps the values in step with the site manager through its server pages:

      cgi/XDSPReadPage.php  every value of the page, once and after a failure
      cgi/XDSPUpdate.php    the values changed since the last answer, polled
      cgi/XDSPRead.php      one value again, after a write was refused
      cgi/XDSPWrite.php     a value the user set

    The request and answer formats are described in docs/web-panel-requests.md.
*/
"use strict";

const XWeb = {
    kinds: {},
    items: [],
    controlsByParameter: {},
    pollDelay: 200,
    retryDelay: 1000,
    dragWriteInterval: 80
};

/** Makes controls of the given kind words with the given class. */
function XregisterKind (kindWords, maker)
{
    for (const word of kindWords)
        XWeb.kinds[word] = maker;
}

//==============================================================================
/** Colour names of the panels as CSS colours; "" and "DEFAULT" keep the style sheet's. */
function XcssColour (name, fallback)
{
    const text = (name || "").trim();

    if (text === "" || text.toLowerCase() === "default")
        return fallback || "";

    if (text.toLowerCase() === "transparentblack")
        return "transparent";

    return text;
}

/**
    Shows a panel image (uploaded into "images/") as the element's background;
    when it cannot be loaded, the fallback (a page-relative address) or nothing.
*/
function XshowPanelImage (element, imageName, fallback)
{
    if (element === null)
        return;

    const use = address =>
    {
        if (address)
            element.style.backgroundImage = "url(\"" + address + "\")";
    };

    if (! imageName)
    {
        use (fallback);
        return;
    }

    const address = "images/" + encodeURIComponent (imageName);
    const probe = new Image();
    probe.onload = () => use (address);
    probe.onerror = () => use (fallback);
    probe.src = address;
}

/** Makes the element's font smaller, down to 7 pixels, until the text fits its width. */
function XfitText (element, text)
{
    const measure = XfitText.canvas || (XfitText.canvas = document.createElement ("canvas").getContext ("2d"));
    const style = getComputedStyle (element);
    const room = element.clientWidth - 4;

    if (element.dataset.fullSize === undefined)
        element.dataset.fullSize = parseFloat (style.fontSize);

    let size = Number (element.dataset.fullSize);

    for (; size > 7; size -= 0.5)
    {
        measure.font = style.fontWeight + " " + size + "px " + style.fontFamily;

        if (room <= 0 || measure.measureText (text).width <= room)
            break;
    }

    element.style.fontSize = size + "px";
}

/** The text a server page knows a parameter by: the fields of its DSP line. */
function XparameterKey (entry, index)
{
    const device = Number (entry.device[index]).toString (16).toUpperCase().padStart (12, "0");
    return ["0x" + device, entry.modType[index], entry.modNum[index],
            entry.channel[index], entry.aux[index], entry.param[index]].join (":");
}

//==============================================================================
/**
    The value range of a control: integers from uimin to uimax in steps of
    uistep, shown with `precision` decimals and the unit, or by value texts.
*/
class XValueRange
{
    constructor (entry)
    {
        this.minimum = Number (entry.uimin);
        this.maximum = Number (entry.uimax);
        this.step = Number (entry.uistep) > 0 ? Number (entry.uistep) : 1;
        this.precision = Math.max (0, Math.min (4, Number (entry.precision) || 0));
        this.unit = entry.showunit ? (entry.unit || "") : "";
        this.names = entry.mapStr && Array.isArray (entry.str) ? entry.str : null;
        this.firstNamedValue = Number.isFinite (Number (entry.min)) ? Number (entry.min) : this.minimum;

        if (this.maximum < this.minimum)
            this.maximum = this.minimum;
    }

    clamp (value)
    {
        return Math.min (this.maximum, Math.max (this.minimum, value));
    }

    /** Onto the step grid that starts at the minimum; the ends stay reachable. */
    snap (value)
    {
        const clamped = this.clamp (Math.round (value));

        if (clamped <= this.minimum || clamped >= this.maximum)
            return clamped;

        return clamped - ((clamped - this.minimum) % this.step);
    }

    fractionOf (value)
    {
        const span = this.maximum - this.minimum;
        return span > 0 ? (this.clamp (value) - this.minimum) / span : 0;
    }

    valueAt (fraction)
    {
        const f = Math.min (1, Math.max (0, fraction));
        return this.snap (this.minimum + f * (this.maximum - this.minimum));
    }

    /** The value `steps` steps away, kept in range. */
    stepFrom (value, steps)
    {
        return this.clamp (value + steps * this.step);
    }

    textOf (value)
    {
        if (value === null || value === undefined)
            return "";

        if (this.names !== null)
        {
            const name = this.names[value - this.firstNamedValue];

            if (name !== undefined && name !== "")
                return name;
        }

        return (value / Math.pow (10, this.precision)).toFixed (this.precision) + this.unit;
    }

    /** The value a typed text stands for, or null when it is no value of the range. */
    parse (text)
    {
        const typed = String (text).trim();

        if (this.names !== null)
        {
            const index = this.names.indexOf (typed);

            if (index >= 0)
                return this.clamp (this.firstNamedValue + index);
        }

        const number = typed.endsWith (this.unit) && this.unit !== "" ? typed.slice (0, -this.unit.length) : typed;

        if (! /^\s*[-+]?(\d+\.?\d*|\.\d+)\s*$/.test (number))
            return null;

        const value = Math.round (parseFloat (number) * Math.pow (10, this.precision));

        if (value < this.minimum || value > this.maximum)
            return null;

        return this.snap (value);
    }
}

//==============================================================================
/** A drawn item of a page: placed at its exported geometry with its colours. */
class XPageItem
{
    constructor (entry, root)
    {
        this.entry = entry;
        this.root = root;
        this.name = root.id.slice (0, -"_Obj".length);
    }

    part (partName)
    {
        return document.getElementById (this.name + "_" + partName);
    }

    place ()
    {
        const style = this.root.style;
        style.left = this.entry.x + "px";
        style.top = this.entry.y + "px";
        style.width = this.entry.width + "px";
        style.height = this.entry.height + "px";
        style.fontSize = this.entry.fontSize + "px";
        style.color = XcssColour (this.entry.textColor);
    }

    /** The object and border colours of the entry on the item's box. */
    paintBox ()
    {
        this.root.style.backgroundColor = XcssColour (this.entry.objColor);
        this.root.style.borderColor = XcssColour (this.entry.borderColor);
    }

    get isVertical ()
    {
        return (this.entry.objType || "").startsWith ("Vertical");
    }

    /** Called once after placing: builds what the markup leaves to the script. */
    build ()
    {
    }
}

/**
    A control bound to parameters: shows the value of its first parameter,
    shows its off mask while a parameter has no value, and sends what the user
    sets to every parameter it is bound to.
*/
class XControl extends XPageItem
{
    constructor (entry, root)
    {
        super (entry, root);
        this.range = new XValueRange (entry);
        this.keys = [];
        this.known = {};
        this.value = null;
        this.held = false;

        for (let i = 0; i < (Number (entry.numParam) || 0); ++i)
            this.keys.push (XparameterKey (entry, i));
    }

    get operable ()
    {
        return ! this.entry.nonControl && this.isAvailable();
    }

    isAvailable ()
    {
        return this.keys.length > 0 && this.keys.every (key => this.known[key] !== undefined && this.known[key] !== null);
    }

    /** A value the site manager reported. While the user holds the control, its own value stands. */
    receive (key, value)
    {
        this.known[key] = value;

        if (key === this.keys[0] && ! this.held)
            this.value = value;

        this.refresh();
    }

    /** Every value lost: the site manager cannot be reached. */
    forget ()
    {
        this.known = {};
        this.refresh();
    }

    refresh ()
    {
        const off = this.part ("Off");

        if (off !== null)
            off.style.display = this.isAvailable() ? "none" : "block";

        this.root.classList.toggle ("XUnavailable", ! this.isAvailable());

        if (this.value !== null)
            this.show (this.value);
    }

    /** Draws the value; each kind overrides it. */
    show (value)
    {
        const box = this.part ("Value");

        if (box !== null && document.activeElement !== box)
        {
            box.value = this.range.textOf (value);
            XfitText (box, box.value);
        }
    }

    /** The user set a value: shown at once, sent to every bound parameter. */
    set (value, forceSend)
    {
        if (! this.operable)
            return;

        const changed = value !== this.value;
        this.value = value;
        this.show (value);

        if (changed || forceSend)
            for (const key of this.keys)
                XWeb.server.write (key, value);
    }

    /** Typed values: Enter sends, a text that is no value of the range puts the shown value back. */
    acceptTypedValues (box)
    {
        if (box === null || this.entry.nonControl)
            return;

        box.readOnly = false;
        box.addEventListener ("keydown", event =>
        {
            if (event.key !== "Enter")
                return;

            const typed = this.range.parse (box.value);
            box.blur();

            if (typed !== null)
                this.set (typed, false);
            else
                this.show (this.value);
        });
        box.addEventListener ("blur", () => this.show (this.value));
    }

    /**
        Drags on an element: `onPosition` gets the pointer position relative to
        `frame` while held; it answers false to a press it leaves alone.
    */
    followDrags (element, frame, onPosition)
    {
        XfollowPointer (element, frame, (point, phase) =>
        {
            if (phase === "start" && ! this.operable)
                return false;

            this.held = phase !== "end";

            if (onPosition (point, phase) === false)
            {
                this.held = false;
                return false;
            }

            return true;
        });
    }

    /** Sends at most every few milliseconds while dragging, and always the value it ends on. */
    setWhileDragging (value, phase)
    {
        if (! this.operable)
            return;

        this.value = value;
        this.show (value);

        const now = Date.now();

        if (phase === "end" || this.lastDragWrite === undefined || now - this.lastDragWrite >= XWeb.dragWriteInterval)
        {
            if (this.lastSentValue !== value)
                for (const key of this.keys)
                    XWeb.server.write (key, value);

            this.lastSentValue = value;
            this.lastDragWrite = now;
        }

        if (phase === "end")
        {
            this.lastDragWrite = undefined;
            this.lastSentValue = undefined;
        }
    }
}

/**
    Calls `onPoint` with the pointer position relative to `frame` when a
    pointer goes down on `element`, while it moves and when it goes up
    ("start", "move", "end"). `onPoint` answers false to ignore the press.
*/
function XfollowPointer (element, frame, onPoint)
{
    const positionOf = event =>
    {
        const box = frame.getBoundingClientRect();
        return { x: event.clientX - box.left, y: event.clientY - box.top, width: box.width, height: box.height,
                 clientX: event.clientX, clientY: event.clientY };
    };

    element.addEventListener ("pointerdown", event =>
    {
        if (event.button !== 0 || ! onPoint (positionOf (event), "start"))
            return;

        event.preventDefault();
        element.setPointerCapture (event.pointerId);

        const move = moved => onPoint (positionOf (moved), "move");
        const end = ended =>
        {
            element.removeEventListener ("pointermove", move);
            element.removeEventListener ("pointerup", end);
            element.removeEventListener ("pointercancel", end);
            onPoint (positionOf (ended), "end");
        };

        element.addEventListener ("pointermove", move);
        element.addEventListener ("pointerup", end);
        element.addEventListener ("pointercancel", end);
    });
}

//==============================================================================
/** The link to the site manager's server pages, one per page. */
class XServerLink
{
    constructor (pageIndex)
    {
        this.page = pageIndex;
        this.sequence = 0;
        this.pollTimer = null;
        this.generation = 0;
    }

    start ()
    {
        this.ask ("GET", "cgi/XDSPReadPage.php?page=" + this.page, null, answer => this.accept (answer));
    }

    poll ()
    {
        this.ask ("GET", "cgi/XDSPUpdate.php?page=" + this.page + "&seq=" + this.sequence, null,
                  answer => this.accept (answer));
    }

    read (key)
    {
        this.ask ("GET", "cgi/XDSPRead.php?page=" + this.page + "&param=" + encodeURIComponent (key), null,
                  answer => this.apply (answer), () => {});
    }

    write (key, value)
    {
        const body = "page=" + this.page + "&param=" + encodeURIComponent (key) + "&value=" + value;

        this.ask ("POST", "cgi/XDSPWrite.php", body, answer =>
        {
            // Refused: the control goes back to what the device holds.
            if (answer.ok !== true)
                this.read (key);
        });
    }

    /** A whole answer of the page: values applied, the next poll planned. */
    accept (answer)
    {
        this.apply (answer);
        this.schedule (() => this.poll(), XWeb.pollDelay);
    }

    apply (answer)
    {
        if (Number.isFinite (answer.seq))
            this.sequence = answer.seq;

        const values = answer.values || {};

        for (const key of Object.keys (values))
            for (const control of XWeb.controlsByParameter[key] || [])
                control.receive (key, values[key]);
    }

    /** Nothing to show until the site manager answers again. */
    lose ()
    {
        ++this.generation;

        for (const item of XWeb.items)
            if (item instanceof XControl)
                item.forget();

        this.schedule (() => this.start(), XWeb.retryDelay);
    }

    schedule (step, delay)
    {
        clearTimeout (this.pollTimer);
        this.pollTimer = setTimeout (step, delay);
    }

    ask (method, url, body, onAnswer, onFailure)
    {
        const request = new XMLHttpRequest();
        request.open (method, url);
        request.timeout = 15000;

        if (body !== null)
            request.setRequestHeader ("Content-Type", "application/x-www-form-urlencoded");

        // Answers to requests made before the link was lost are stale.
        const generation = this.generation;
        const fail = () =>
        {
            if (generation === this.generation)
                (onFailure || (() => this.lose())) ();
        };

        request.onload = () =>
        {
            if (generation !== this.generation)
                return;

            let answer = null;

            try
            {
                answer = JSON.parse (request.responseText);
            }
            catch (error)
            {
                answer = null;
            }

            if (request.status === 200 && answer !== null && typeof answer === "object")
                onAnswer (answer);
            else
                fail();
        };

        request.onerror = fail;
        request.ontimeout = fail;
        request.send (body);
    }
}

//==============================================================================
/** The markup of an entry: by its name, or for the text box (which has none) the next unclaimed one. */
function XfindMarkup (entry, claimed)
{
    if (entry.objName)
        return document.getElementById (entry.objName + "_Obj");

    for (const candidate of document.querySelectorAll (".XLedObject"))
        if (! claimed.has (candidate))
            return candidate;

    return null;
}

/** Called by XscreenInit once G_objectList is filled: builds the page and starts the link. */
function XobjectListInit ()
{
    const claimed = new Set();

    for (const entry of G_objectList.filter (e => e !== undefined && e !== null))
        if (entry.objName)
            claimed.add (document.getElementById (entry.objName + "_Obj"));

    for (const entry of G_objectList)
    {
        if (entry === undefined || entry === null)
            continue;

        const maker = XWeb.kinds[entry.objType || "TextBox"];
        const root = XfindMarkup (entry, claimed);

        if (maker === undefined || root === null)
            continue;

        claimed.add (root);
        const item = new maker (entry, root);
        item.place();
        item.build();
        XWeb.items.push (item);

        if (item instanceof XControl)
        {
            for (const key of item.keys)
                (XWeb.controlsByParameter[key] = XWeb.controlsByParameter[key] || []).push (item);

            item.refresh();
        }
    }

    XWeb.server = new XServerLink (typeof G_pageIndex === "number" ? G_pageIndex : 0);

    if (Object.keys (XWeb.controlsByParameter).length > 0)
        XWeb.server.start();
}
