# The desktop package (./dev package, packaging/build_deb.sh): a build configured with
# -DBW_PACKAGE=ON reads its data from the folder installed beside the program, and
# `cmake --install` puts the program in games/, its art, texts, tables, sounds and pages in
# share/games/brindlewick/, and the desktop entry, icons, AppStream metainfo and man page where
# a desktop finds them.
option(BW_PACKAGE "Build the game to be installed (its data read from beside the program)" OFF)
set(BW_PACKAGE_BINDIR "games")
set(BW_PACKAGE_DATADIR "share/games/brindlewick")
# From the program's folder to the data folder, the same wherever the prefix is.
file(RELATIVE_PATH BW_PACKAGE_DATA_FROM_PROGRAM "/prefix/${BW_PACKAGE_BINDIR}"
     "/prefix/${BW_PACKAGE_DATADIR}")

if(BW_PACKAGE)
  # Debian's hardening: checked buffers, a stack guard, and a read-only table of relocations.
  add_compile_options(-D_FORTIFY_SOURCE=2 -fstack-protector-strong)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
  # The same bytes from whichever folder the tree and the build are in (the build's mapping
  # comes last, so it wins when the build is inside the tree).
  add_compile_options("-ffile-prefix-map=${CMAKE_SOURCE_DIR}=."
                      "-ffile-prefix-map=${CMAKE_BINARY_DIR}=.")
endif()

# Hicolor icon sizes, in pixels.
set(BW_PACKAGE_ICON_SIZES 48 64 128 256 512)

function(bw_package_rules)
  if(NOT BW_PACKAGE OR NOT TARGET brindlewick)
    return()
  endif()
  set(pkg "${CMAKE_SOURCE_DIR}/packaging")
  set(out "${CMAKE_BINARY_DIR}/package")
  install(TARGETS brindlewick RUNTIME DESTINATION "${BW_PACKAGE_BINDIR}")
  install(DIRECTORY "${BW_ASSET_DIR}/art" "${BW_ASSET_DIR}/texts" "${BW_ASSET_DIR}/content"
          DESTINATION "${BW_PACKAGE_DATADIR}")
  install(DIRECTORY "${BW_GENERATED_ASSET_DIR}/sounds" DESTINATION "${BW_PACKAGE_DATADIR}"
          PATTERN ".stamp" EXCLUDE)
  # The privacy policy page, which the game opens from there.
  install(FILES "${BW_GENERATED_ASSET_DIR}/pages/privacy.html"
          DESTINATION "${BW_PACKAGE_DATADIR}/pages")
  # Named by the AppStream id, as the metainfo's launchable says.
  install(FILES "${pkg}/com.brindlewick.brindlewick.desktop" DESTINATION share/applications)
  install(FILES "${pkg}/com.brindlewick.brindlewick.metainfo.xml" DESTINATION share/metainfo)

  # The icons, and the man page from the program's --help and packaging/brindlewick.h2m (its
  # date from SOURCE_DATE_EPOCH when that is set; the exit codes made a section of their own).
  set(made "${out}/brindlewick.svg" "${out}/brindlewick.6.gz")
  set(commands COMMAND "${pkg}/icon.sh" "${out}/brindlewick.svg")
  foreach(size ${BW_PACKAGE_ICON_SIZES})
    list(APPEND made "${out}/icon-${size}.png")
    list(APPEND commands COMMAND "${pkg}/icon.sh" "${out}/icon-${size}.png" ${size})
    install(FILES "${out}/icon-${size}.png" RENAME brindlewick.png
            DESTINATION "share/icons/hicolor/${size}x${size}/apps")
  endforeach()
  install(FILES "${out}/brindlewick.svg" DESTINATION share/icons/hicolor/scalable/apps)
  install(FILES "${out}/brindlewick.6.gz" DESTINATION share/man/man6)
  add_custom_command(
    OUTPUT ${made}
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${out}"
    ${commands}
    COMMAND help2man --no-info --section 6 --name "milk the farm animals"
            --include "${pkg}/brindlewick.h2m" --output "${out}/brindlewick.6"
            "$<TARGET_FILE:brindlewick>"
    COMMAND sed -i "s/^\\.SS \"Exit status:\"$/.SH \"EXIT STATUS\"/" "${out}/brindlewick.6"
    COMMAND gzip -9nf "${out}/brindlewick.6"
    DEPENDS brindlewick "${pkg}/icon.sh" "${pkg}/icon.svg" "${pkg}/brindlewick.h2m"
    COMMENT "Making the package's icons and man page"
    VERBATIM)
  add_custom_target(bw_package_files ALL DEPENDS ${made})
endfunction()
cmake_language(DEFER CALL bw_package_rules)
