# The version a build names itself by. A release is a commit tagged vX.Y,
# where CMakeLists.txt says X.Y: it is X.Y. Any other commit is named as
# `git describe` names it, X.Y-N-gHASH: N commits after the tag, or, before
# X.Y is tagged, after the commit that set X.Y in CMakeLists.txt. Debian
# orders X.Y+gitN.gHASH after X.Y and before the next version. Without git
# (a tree without its history) the build is X.Y.
#   TWINLOOK_VERSION         1.5 or 1.5-23-gabc1234
#   TWINLOOK_DEBIAN_VERSION  1.5 or 1.5+git23.gabc1234
#   TWINLOOK_RELEASE         ON for a release
#   TWINLOOK_VERSION_DATE    the commit's date (YYYY-MM-DD), for a snapshot
set(TWINLOOK_VERSION ${PROJECT_VERSION})
set(TWINLOOK_DEBIAN_VERSION ${PROJECT_VERSION})
set(TWINLOOK_RELEASE ON)
string(TIMESTAMP TWINLOOK_VERSION_DATE "%Y-%m-%d" UTC)

find_package(Git QUIET)
if(GIT_FOUND AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
    macro(twinlook_git out)
        execute_process(COMMAND ${GIT_EXECUTABLE} ${ARGN} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                        OUTPUT_VARIABLE ${out} RESULT_VARIABLE git_status
                        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endmacro()
    twinlook_git(described describe --tags --long --abbrev=7 --match "v${PROJECT_VERSION}")
    if(git_status EQUAL 0 AND described MATCHES "-([0-9]+)-g([0-9a-f]+)$")
        set(count ${CMAKE_MATCH_1})
        set(hash ${CMAKE_MATCH_2})
    else()
        twinlook_git(base log -1 --format=%H -S "project(Twinlook VERSION ${PROJECT_VERSION} "
                     -- CMakeLists.txt)
        twinlook_git(count rev-list --count ${base}..HEAD)
        twinlook_git(hash rev-parse --short=7 HEAD)
        if(NOT base OR NOT count MATCHES "^[0-9]+$")
            unset(count)
        endif()
        # Not tagged yet: a snapshot, however few commits after.
        set(untagged ON)
    endif()
    if(DEFINED count AND (count GREATER 0 OR untagged))
        set(TWINLOOK_VERSION ${PROJECT_VERSION}-${count}-g${hash})
        set(TWINLOOK_DEBIAN_VERSION ${PROJECT_VERSION}+git${count}.g${hash})
        set(TWINLOOK_RELEASE OFF)
        twinlook_git(TWINLOOK_VERSION_DATE log -1 --format=%cs HEAD)
    endif()

    # A new commit or tag configures again, so the name follows it.
    twinlook_git(head_file rev-parse --git-path HEAD)
    twinlook_git(ref symbolic-ref -q HEAD)
    set(watched ${head_file})
    if(ref)
        twinlook_git(ref_file rev-parse --git-path ${ref})
        list(APPEND watched ${ref_file})
    endif()
    twinlook_git(packed rev-parse --git-path packed-refs)
    twinlook_git(tags rev-parse --git-path refs/tags)
    list(APPEND watched ${packed} ${tags})
    foreach(file IN LISTS watched)
        if(NOT IS_ABSOLUTE "${file}")
            set(file ${PROJECT_SOURCE_DIR}/${file})
        endif()
        if(EXISTS "${file}" AND NOT IS_DIRECTORY "${file}")
            set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
        endif()
    endforeach()
endif()
set(TWINLOOK_VERSION ${TWINLOOK_VERSION} CACHE INTERNAL "The version the build names itself by")
set(TWINLOOK_DEBIAN_VERSION ${TWINLOOK_DEBIAN_VERSION} CACHE INTERNAL "The Debian package's version")
message(STATUS "Twinlook ${TWINLOOK_VERSION}")
