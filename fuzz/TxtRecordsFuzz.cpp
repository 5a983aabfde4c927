// A TXT record as a Dante device advertises it over DNS-SD, or as a domain
// manager forwards it: every reader of such records, over a buffer exactly
// as long as the record.

#include "support/FuzzSupport.h"

#include "dante_api/AudEnv.h"
#include "dante_api/AudLog.h"
#include "dante_api/DnsSdAdapter.h"
#include "dante_api/DtTxtRecord.h"

#include <algorithm>
#include <memory>

namespace
{
    aud_env_t* environment = nullptr;
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();

    // A logger that formats the via parser's lines and writes them nowhere.
    static aud_env_t env {};
    aud_log_new (&env.log);
    aud_log_set_max_level (env.log, AUD_LOG_ERROR);
    environment = &env;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > 0x10000)
        return 0;

    const auto txt = std::make_unique<uint8_t[]> (size);
    std::copy (data, data + size, txt.get());

    dt_txt_iter_t iter;
    dt_txt_item_t item;
    dt_txt_iter_init (&iter, txt.get(), size);

    while (dt_txt_iter_next (&iter, &item) > 0)
    {
        size_t length = 0;
        dt_txt_item_value (&item, &length);
    }

    dt_arc_txt_t arc;
    parse_arc_txt_record (&arc, txt.get(), size);

    dt_cmc_txt_t cmc;
    parse_cmc_txt_record (&cmc, txt.get(), size);

    dt_via_id_t id;
    dt_version_t minimum, current;
    parse_via_txt_record (environment, "via", txt.get(), size, &id, &minimum, &current);

    dante_api::getDnsSdAdapter().txtContainsKey ((uint16_t) size, txt.get(), "safe");
    return 0;
}
