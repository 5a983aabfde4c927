#pragma once

/**
    Registers the editors of this library with the factory, so that a
    container's editor requests (ContainerEditors) build them: each creator
    takes the container to edit from the factory's context. Called once at
    start-up, before any editor is asked for. Message thread.
*/
void XregisterEditorClasses();
