#pragma once

/**
    Makes the one Dante control object (XDanteBase) the Dante role of the
    service start-up and shut-down: starting, stopping and deleting the Dante
    processing go through it from then on. The role lives for the whole
    process. Message thread, at start-up, before the services start.
*/
void registerDanteControl();
