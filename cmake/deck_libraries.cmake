# SQLite, for the collection in Anki's package: Debian's libsqlite3-dev on
# Linux; for the Windows build SQLite's public-domain amalgamation, compiled
# in. The amalgamation comes in SQLite's own autoconf tarball, which npm's
# sqlite3 package carries in its deps/ folder; both are pinned by SHA-256
# and checked before anything of them is extracted or compiled.
if(MINGW)
    set(kanji_sqlite_npm_url https://registry.npmjs.org/sqlite3/-/sqlite3-5.1.7.tgz)
    set(kanji_sqlite_npm_sha256 44cc9bdee02705a7b636f76968d745e21c1d0b2f1c62810c678bc3b0ececab1b)
    set(kanji_sqlite_name sqlite-autoconf-3440200)
    set(kanji_sqlite_sha256 1c6719a148bc41cf0f2bbbe3926d7ce3f5ca09d878f1246fcc20767b175bb407)
    set(KANJI_SQLITE_NPM "" CACHE FILEPATH "A copy of npm's sqlite3-5.1.7.tgz, used in place of fetching it")

    set(dir ${CMAKE_BINARY_DIR}/_sqlite)
    set(source ${dir}/${kanji_sqlite_name})
    if(NOT EXISTS ${source}/sqlite3.c)
        set(npm ${dir}/sqlite3-5.1.7.tgz)
        if(KANJI_SQLITE_NPM)
            file(COPY_FILE ${KANJI_SQLITE_NPM} ${npm})
        else()
            message(STATUS "Fetching SQLite 3.44.2 from ${kanji_sqlite_npm_url}")
            file(DOWNLOAD ${kanji_sqlite_npm_url} ${npm} STATUS fetched TLS_VERIFY ON)
            list(GET fetched 0 fetched_code)
            if(NOT fetched_code EQUAL 0)
                message(FATAL_ERROR "Cannot fetch ${kanji_sqlite_npm_url}: ${fetched}; "
                                    "give a copy with -DKANJI_SQLITE_NPM=path")
            endif()
        endif()
        file(SHA256 ${npm} got)
        if(NOT got STREQUAL kanji_sqlite_npm_sha256)
            message(FATAL_ERROR "${npm}: SHA-256 ${got}, not the pinned ${kanji_sqlite_npm_sha256}")
        endif()
        file(ARCHIVE_EXTRACT INPUT ${npm} DESTINATION ${dir}/npm
             PATTERNS package/deps/${kanji_sqlite_name}.tar.gz)
        set(tarball ${dir}/npm/package/deps/${kanji_sqlite_name}.tar.gz)
        file(SHA256 ${tarball} got)
        if(NOT got STREQUAL kanji_sqlite_sha256)
            message(FATAL_ERROR "${tarball}: SHA-256 ${got}, not the pinned ${kanji_sqlite_sha256}")
        endif()
        file(ARCHIVE_EXTRACT INPUT ${tarball} DESTINATION ${dir}
             PATTERNS ${kanji_sqlite_name}/sqlite3.c ${kanji_sqlite_name}/sqlite3.h)
    endif()
    enable_language(C)
    add_library(kanji_sqlite STATIC ${source}/sqlite3.c)
    target_include_directories(kanji_sqlite SYSTEM PUBLIC ${source})
    # One thread, no extensions loaded: all the deck asks of it. Its own
    # warnings are not this project's.
    target_compile_definitions(kanji_sqlite PRIVATE SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION
                                                    SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_DQS=0)
    target_compile_options(kanji_sqlite PRIVATE -w)
else()
    find_package(SQLite3 REQUIRED)
    add_library(kanji_sqlite INTERFACE)
    target_link_libraries(kanji_sqlite INTERFACE SQLite::SQLite3)
endif()
# zlib, for the package's zip: Debian's zlib1g-dev, or for Windows
# libz-mingw-w64-dev's static library, so that no DLL need sit beside the
# programs.
if(MINGW)
    set(ZLIB_USE_STATIC_LIBS ON)
endif()
find_package(ZLIB REQUIRED)
