#pragma once

/**
    Told by a list shown inside an editor (the scheduler's, the 3rd party
    control elements') that it needs a new size; the editor then sizes its
    container's canvas and itself to fit. Not owned; message thread only.
*/
class XEditorListResizedListener
{
public:
    virtual ~XEditorListResizedListener() = default;

    virtual void XeditorListResized (int width, int height) = 0;
};
