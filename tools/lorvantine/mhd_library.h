// The entries of libmicrohttpd the serve command calls, loaded when it
// starts rather than with the program (with the HTTP library come its TLS
// libraries, which no other command needs). serve_command.cpp calls them by
// their own names, which this header maps onto the loaded entries; nothing
// may call one before LoadHttpLibrary succeeded.
#pragma once

#include <microhttpd.h>

#include <string>

namespace lvcli {

#define LV_MHD_ENTRIES(X)                                                                                   \
    X(MHD_add_connection) X(MHD_add_response_header) X(MHD_create_post_processor)                          \
    X(MHD_create_response_from_buffer) X(MHD_destroy_post_processor) X(MHD_destroy_response)               \
    X(MHD_get_connection_info) X(MHD_get_connection_values_n) X(MHD_lookup_connection_value)               \
    X(MHD_post_process) X(MHD_queue_response) X(MHD_start_daemon) X(MHD_stop_daemon)

struct MhdEntries {
#define LV_MHD_MEMBER(name) decltype(&::name) name##_ = nullptr;
    LV_MHD_ENTRIES(LV_MHD_MEMBER)
#undef LV_MHD_MEMBER
};
extern MhdEntries gMhd;

// Loads libmicrohttpd once: true when every entry is there, else false with
// the reason.
bool LoadHttpLibrary(std::string* why);

}  // namespace lvcli

#define MHD_add_connection lvcli::gMhd.MHD_add_connection_
#define MHD_add_response_header lvcli::gMhd.MHD_add_response_header_
#define MHD_create_post_processor lvcli::gMhd.MHD_create_post_processor_
#define MHD_create_response_from_buffer lvcli::gMhd.MHD_create_response_from_buffer_
#define MHD_destroy_post_processor lvcli::gMhd.MHD_destroy_post_processor_
#define MHD_destroy_response lvcli::gMhd.MHD_destroy_response_
#define MHD_get_connection_info lvcli::gMhd.MHD_get_connection_info_
#define MHD_get_connection_values_n lvcli::gMhd.MHD_get_connection_values_n_
#define MHD_lookup_connection_value lvcli::gMhd.MHD_lookup_connection_value_
#define MHD_post_process lvcli::gMhd.MHD_post_process_
#define MHD_queue_response lvcli::gMhd.MHD_queue_response_
#define MHD_start_daemon lvcli::gMhd.MHD_start_daemon_
#define MHD_stop_daemon lvcli::gMhd.MHD_stop_daemon_
