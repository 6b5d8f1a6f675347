#pragma once
// libcurl for the service clients, loaded when a run first needs it: only a run that uploads (an
// endpoint is set) loads it, so every other run starts without it and the thirty-odd shared
// objects it brings. Only the services' .cpp files include this.
#include <curl/curl.h>

namespace sf::services_detail {

// The libcurl calls the uploader and the dependency check make.
struct CurlLibrary {
    CURLcode (*global_init)(long flags) = nullptr;
    CURL* (*easy_init)() = nullptr;
    CURLcode (*easy_setopt)(CURL* curl, CURLoption option, ...) = nullptr;
    CURLcode (*easy_perform)(CURL* curl) = nullptr;
    CURLcode (*easy_getinfo)(CURL* curl, CURLINFO info, ...) = nullptr;
    const char* (*easy_strerror)(CURLcode code) = nullptr;
    void (*easy_cleanup)(CURL* curl) = nullptr;
    curl_slist* (*slist_append)(curl_slist* list, const char* text) = nullptr;
    void (*slist_free_all)(curl_slist* list) = nullptr;
    curl_version_info_data* (*version_info)(CURLversion version) = nullptr;
};

// Loads libcurl and sets up its global state, once per process. Null when it cannot be loaded or
// set up; the reason is logged once, as an error.
const CurlLibrary* Curl();

// libcurl when this process has loaded it already, else null; never loads it.
const CurlLibrary* CurlIfLoaded();

}  // namespace sf::services_detail
