# bw_policy_page(OUT TARGET): the rule that makes the privacy policy page OUT from the text
# table (policy_page.cmake), and a target of that name that is built by default.
function(bw_policy_page out target)
  set(here "${CMAKE_SOURCE_DIR}/tools/policy_page")
  set(texts "${BW_ASSET_DIR}/texts/Localization.xml")
  get_filename_component(folder "${out}" DIRECTORY)
  add_custom_command(
    OUTPUT "${out}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${folder}"
    COMMAND "${CMAKE_COMMAND}" -DTEXTS=${texts} -DTEMPLATE=${here}/privacy.html.in
            -DOUT=${out} -P "${here}/policy_page.cmake"
    DEPENDS "${texts}" "${here}/privacy.html.in" "${here}/policy_page.cmake"
    COMMENT "Making the privacy policy page ${out}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS "${out}")
endfunction()
