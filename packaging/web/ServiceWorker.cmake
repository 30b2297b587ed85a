# Writes the service worker (sw.js) from its template: the list of the page's files, and a cache name
# made of their contents, so that a changed page is a new worker.
#   cmake -DDIST=dir -DTEMPLATE=sw.js.in -DFILES=a,b,... -P ServiceWorker.cmake
string(REPLACE "," ";" FILES "${FILES}")
set(contents "")
set(QV_PAGE_FILES "")
foreach(file ${FILES})
  file(SHA256 ${DIST}/${file} hash)
  string(APPEND contents "${file} ${hash}\n")
  list(APPEND quoted "'${file}'")
endforeach()
string(SHA256 QV_PAGE_HASH "${contents}")
string(SUBSTRING ${QV_PAGE_HASH} 0 16 QV_PAGE_HASH)
list(JOIN quoted ", " QV_PAGE_FILES)
configure_file(${TEMPLATE} ${DIST}/sw.js @ONLY)
