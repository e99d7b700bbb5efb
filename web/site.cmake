# The site's last build step, once every other file is in it:
#   cmake -DSITE=FOLDER [-DSITE_URL=ADDRESS] -P site.cmake
# It makes the page (index.html), its manifest and its service worker from the templates
# beside this script and from the files the site holds, whatever they are. Each file is named
# by its content: the page and the manifest refer to it as NAME?v=HASH, so that a page only
# ever loads the files of its own build, and the worker lists every file with its SHA-256, so
# that it changes whenever any file does and the browser installs it anew. SITE_URL, the
# address the site is served from, makes the picture a link shows an absolute address, as
# the sites that show one ask; without it the address is relative to the page.
cmake_minimum_required(VERSION 3.25)
if(NOT IS_DIRECTORY "${SITE}")
  message(FATAL_ERROR "site.cmake: SITE names no folder: ${SITE}")
endif()
set(here ${CMAKE_CURRENT_LIST_DIR})

# What the page and its manifest say of the game. The background is the border colour the
# picture starts with, so that an installed page opens in the colour it is played in.
set(description "A short splatter text adventure in Swedish on a PC colour text screen")
set(background "#000000")
set(picture title.png)

# Every file the site holds but the three made here, each with its SHA-256.
set(made index.html kax.webmanifest kax-worker.js)
file(GLOB_RECURSE names RELATIVE ${SITE} LIST_DIRECTORIES false ${SITE}/*)
list(REMOVE_ITEM names ${made})
list(SORT names)
set(hashes)
foreach(name IN LISTS names)
  file(SHA256 ${SITE}/${name} hash)
  list(APPEND hashes ${hash})
endforeach()

# The address a page names a file by: its name with its content's hash.
function(address_of name hash out)
  string(SUBSTRING ${hash} 0 16 version)
  set(${out} "${name}?v=${version}" PARENT_SCOPE)
endfunction()

# A text with every quoted reference to a file of the site ("NAME", or an address ending in
# /NAME") given that file's address.
function(versioned text out)
  foreach(name hash IN ZIP_LISTS names hashes)
    address_of(${name} ${hash} address)
    string(REPLACE "." "\\." pattern "${name}")
    string(REGEX REPLACE "([\"/])${pattern}\"" "\\1${address}\"" text "${text}")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# A file of the site written only when its text changed, so that what depends on it is not
# made again for nothing.
function(write_site_file name text)
  file(WRITE ${SITE}/${name}.new "${text}")
  file(COPY_FILE ${SITE}/${name}.new ${SITE}/${name} ONLY_IF_DIFFERENT)
  file(REMOVE ${SITE}/${name}.new)
endfunction()

# A file made from its template, the settings above filled in and the references versioned;
# its hash is added to the site's.
function(make_file template name)
  file(READ ${here}/${template} text)
  string(CONFIGURE "${text}" text @ONLY)
  versioned("${text}" text)
  write_site_file(${name} "${text}")
  file(SHA256 ${SITE}/${name} hash)
  set(names ${names} ${name} PARENT_SCOPE)
  set(hashes ${hashes} ${hash} PARENT_SCOPE)
endfunction()

# The picture's width and height, for the sites that lay out a link before they load it: a
# PNG's header holds them as two 32-bit numbers from its 16th byte.
file(READ ${SITE}/${picture} header OFFSET 16 LIMIT 8 HEX)
string(SUBSTRING ${header} 0 8 width)
string(SUBSTRING ${header} 8 8 height)
math(EXPR picture_width "0x${width}")
math(EXPR picture_height "0x${height}")
set(picture_address "${SITE_URL}${picture}")

make_file(kax.webmanifest.in kax.webmanifest)
make_file(index.html index.html)

# The worker's list: the page under its own name (it is asked for as the folder too), every
# other file by its address; the build is named by the list's hash.
set(files)
foreach(name hash IN ZIP_LISTS names hashes)
  if(name STREQUAL "index.html")
    set(address ${name})
  else()
    address_of(${name} ${hash} address)
  endif()
  string(APPEND files "\n  ['${address}', '${hash}'],")
endforeach()
set(files "[${files}\n]")
string(SHA256 build "${files}")
string(SUBSTRING ${build} 0 16 build)
file(READ ${here}/kax-worker.js.in text)
string(CONFIGURE "${text}" text @ONLY)
write_site_file(kax-worker.js "${text}")
