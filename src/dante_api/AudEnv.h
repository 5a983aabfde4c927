#pragma once

struct aud_log_t;

/**
    An environment of the Dante API: what its operations share. Here it holds
    the logger that receives their warnings and debug lines (null: they log
    nothing). The environment does not own the logger; its creator does, on
    the thread that runs the API.
*/
struct aud_env_t
{
    aud_log_t* log;
};
