# Writes the service worker: the template with the page's version, the list
# of its files and a digest of their bytes, so that any change to the page
# makes a new worker. Run by the build with -P and:
#   FOLDER    the page's folder in the build
#   TEMPLATE  page/service-worker.js.in
#   OUTPUT    the worker to write
#   PROJECT_VERSION
file(GLOB_RECURSE files RELATIVE ${FOLDER} ${FOLDER}/*)
list(REMOVE_ITEM files service-worker.js)
list(SORT files)
set(listed "'./'")
set(digests)
foreach(file IN LISTS files)
  string(APPEND listed ", '${file}'")
  file(SHA256 ${FOLDER}/${file} digest)
  string(APPEND digests "${file} ${digest}\n")
endforeach()
string(SHA256 PAGE_DIGEST "${digests}")
string(SUBSTRING ${PAGE_DIGEST} 0 16 PAGE_DIGEST)
set(PAGE_FILES ${listed})
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
