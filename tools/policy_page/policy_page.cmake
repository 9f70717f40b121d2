# Makes the game's privacy policy page from the text table, in English and Russian:
#   cmake -DTEXTS=assets/texts/Localization.xml -DTEMPLATE=privacy.html.in -DOUT=privacy.html
#         -P policy_page.cmake
# The texts are the table's policy_page_* entries (see the comment above them there); the page
# is one self-contained file, so it opens from a folder, a package or a browser's cache alike.
# An entry without an English or Russian text fails the build, naming the file and the key.
foreach(var TEXTS TEMPLATE OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "policy_page.cmake needs -D${var}=...")
  endif()
endforeach()

set(languages EN RU)
set(html_lang_EN en)
set(html_lang_RU ru)
# The page's parts in order: the title, the introduction, then each heading with its text.
set(sections stored ads share network)

file(READ "${TEXTS}" xml)
# A semicolon would split CMake's lists; it comes back as itself at the end. Entities end in
# one, so the line break goes first.
string(REPLACE "&#10;" "@BW_BREAK@" xml "${xml}")
string(REPLACE ";" "@BW_SEMICOLON@" xml "${xml}")
string(REPLACE "&quot@BW_SEMICOLON@" "\"" xml "${xml}")
string(REPLACE "&apos@BW_SEMICOLON@" "'" xml "${xml}")
string(REPLACE "&lt@BW_SEMICOLON@" "<" xml "${xml}")
string(REPLACE "&gt@BW_SEMICOLON@" ">" xml "${xml}")
string(REPLACE "&amp@BW_SEMICOLON@" "&" xml "${xml}")

# text(KEY LANGUAGE OUT): the entry's text as HTML, a &#10; in it marked @BW_BREAK@.
function(text key language out)
  if(NOT xml MATCHES "<${key}[ \t\r\n]([^>]*)/>")
    message(FATAL_ERROR "${TEXTS}: there is no entry ${key} for the privacy policy page")
  endif()
  set(attributes " ${CMAKE_MATCH_1}")
  if(NOT attributes MATCHES "[ \t\r\n]${language}=\"([^\"]*)\"" OR CMAKE_MATCH_1 STREQUAL "")
    message(FATAL_ERROR "${TEXTS}: ${key} has no ${language} text for the privacy policy page")
  endif()
  set(value "${CMAKE_MATCH_1}")
  # HTML's entities in (XML's went out as the file was read).
  string(REPLACE "&" "&amp;" value "${value}")
  string(REPLACE "<" "&lt;" value "${value}")
  string(REPLACE ">" "&gt;" value "${value}")
  string(REPLACE "\"" "&quot;" value "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# paragraphs(KEY LANGUAGE OUT): the entry's text as HTML paragraphs, one at each &#10;.
function(paragraphs key language out)
  text(${key} ${language} value)
  string(REPLACE "@BW_BREAK@" ";" parts "${value}")
  set(html "")
  foreach(part IN LISTS parts)
    string(APPEND html "    <p>${part}</p>\n")
  endforeach()
  set(${out} "${html}" PARENT_SCOPE)
endfunction()

set(NAV "")
set(ARTICLES "")
foreach(language IN LISTS languages)
  set(lang "${html_lang_${language}}")
  text(policy_page_language ${language} name)
  text(policy_page_title ${language} title)
  if(NAV)
    string(APPEND NAV " ·\n")
  endif()
  string(APPEND NAV "  <a href=\"#${lang}\" lang=\"${lang}\" hreflang=\"${lang}\">${name}</a>")
  if(language STREQUAL "EN")
    set(TITLE "${title}")
  endif()
  paragraphs(policy_page_intro ${language} body)
  string(APPEND ARTICLES "  <article id=\"${lang}\" lang=\"${lang}\" data-title=\"${title}\">\n"
                         "    <h1>${title}</h1>\n${body}")
  foreach(section IN LISTS sections)
    text(policy_page_${section}_heading ${language} heading)
    paragraphs(policy_page_${section} ${language} body)
    string(APPEND ARTICLES "    <h2>${heading}</h2>\n${body}")
  endforeach()
  string(APPEND ARTICLES "  </article>\n")
endforeach()

configure_file("${TEMPLATE}" "${OUT}.new" @ONLY)
file(READ "${OUT}.new" page)
file(REMOVE "${OUT}.new")
string(REPLACE "@BW_SEMICOLON@" ";" page "${page}")
string(REPLACE "@BW_BREAK@" "" page "${page}")
file(WRITE "${OUT}" "${page}")
