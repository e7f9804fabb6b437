# Every .cpp file of the project, listed by folder. A new file goes into the
# list of its folder (one name a line, sorted); a folder of its own gets a
# block of its own. The configure step stops, naming the file, when a .cpp
# under src/, tests/ or bench/ is in no list here (cmake/listed_sources.cmake).
#
# vendaric_sources(LIST FOLDER NAME...) appends FOLDER/NAME for each NAME to
# the variable LIST.

# The door's own code, the static library vendaric_core, folder by folder.
vendaric_sources(core_sources src/tools
  check_config.cpp
  check_names.cpp
  check_rules.cpp
  check_shift.cpp
  config_text.cpp
  log_lines.cpp
  new_shop.cpp
  new_shop_files.cpp
  notify_test.cpp
  orders_files.cpp
  orders_follow.cpp
  orders_new.cpp
  orders_print.cpp
  orders_tool.cpp
  screen_picture.cpp
  seal_tools.cpp
  show.cpp
  sysop_tools.cpp
  tool_args.cpp
  user_rights.cpp
)
vendaric_sources(core_sources src/startup
  config_reader.cpp
  field_shift.cpp
  ordering_trust.cpp
  run_door.cpp
)
vendaric_sources(core_sources src/screens
  department_menu.cpp
  main_menu.cpp
  menu_frame.cpp
  support_screen.cpp
)
vendaric_sources(core_sources src/ordering
  card_answer.cpp
  card_number.cpp
  order_form.cpp
  order_log.cpp
  order_log_file.cpp
  order_notify.cpp
  printed_record.cpp
  record_digest.cpp
  record_json.cpp
  record_layout.cpp
  record_reader.cpp
  sealed_box.cpp
)
vendaric_sources(core_sources src/errors
  error_messages.cpp
  error_trap.cpp
)
vendaric_sources(core_sources src/doorkit/kit
  ansi_door_kit.cpp
  call_line.cpp
  call_start.cpp
  call_timer.cpp
  door_kit.cpp
  file_pager.cpp
  line_editor.cpp
  terminal_probe.cpp
)
vendaric_sources(core_sources src/doorkit/screen
  ansi_codes.cpp
  colour_codes.cpp
  escape_tokenizer.cpp
  glyphs.cpp
  painter.cpp
  painter_encoder.cpp
  screen_model.cpp
  screen_writer.cpp
  sequence_meaning.cpp
  teletype_painter.cpp
)
vendaric_sources(core_sources src/doorkit/input
  key_decoder.cpp
  telnet.cpp
)
vendaric_sources(core_sources src/doorkit/line
  hangup_signals.cpp
  line.cpp
  raw_mode.cpp
  scripted_line.cpp
  standard_descriptors.cpp
)
vendaric_sources(core_sources src/doorkit/dropfiles
  drop_fields.cpp
  drop_file.cpp
  drop_file_parse.cpp
  drop_formats.cpp
  drop_pcboard.cpp
  drop_shapes.cpp
  drop_text_formats.cpp
)
vendaric_sources(core_sources src/doorkit/options
  kit_options.cpp
)
vendaric_sources(core_sources src/doorkit/base
  activity_log.cpp
  append_file.cpp
  ascii.cpp
  clock.cpp
  cp437.cpp
  detached_program.cpp
  dos_errors.cpp
  field_file.cpp
  path_name.cpp
  small_file.cpp
  write_all.cpp
)

# `vendaric show --png`: one of the two is built, by VENDARIC_PNG.
vendaric_sources(png_sources src/tools
  show_png.cpp
)
vendaric_sources(no_png_sources src/tools
  show_png_none.cpp
)

# The door's entry.
vendaric_sources(door_sources src
  main.cpp
)

# The test helpers of tests/support/, the library vendaric_test_support.
vendaric_sources(test_support_sources tests/support
  board_harness.cpp
  board_relay.cpp
  caller_view.cpp
  fake_door_kit.cpp
  follow_tool.cpp
  kit_fixture.cpp
  kit_session.cpp
  metered_line.cpp
  notify_programs.cpp
  order_log_records.cpp
  orders_runs.cpp
  pty_session.cpp
  real_terminal.cpp
  record_logs.cpp
  screen_checks.cpp
  scripted_session.cpp
  sweep_door.cpp
  temp_folder.cpp
  vterm_screen.cpp
)

# One test program per file, named as the file; each case is listed in CTest.
vendaric_sources(test_sources tests/doorkit/base
  activity_log_test.cpp
  ascii_test.cpp
  cp437_text_test.cpp
  detached_program_test.cpp
  field_file_test.cpp
  path_name_test.cpp
  small_file_test.cpp
  write_all_test.cpp
)
vendaric_sources(test_sources tests/doorkit/dropfiles
  drop_file_test.cpp
)
vendaric_sources(test_sources tests/doorkit/options
  kit_options_test.cpp
)
vendaric_sources(test_sources tests/doorkit/input
  key_decoder_test.cpp
  telnet_test.cpp
)
vendaric_sources(test_sources tests/doorkit/kit
  answer_types_test.cpp
  activity_events_test.cpp
  ansi_door_kit_display_test.cpp
  ansi_door_kit_input_test.cpp
  ansi_door_kit_test.cpp
  ansi_door_kit_time_test.cpp
  call_line_test.cpp
  call_start_test.cpp
  call_timer_test.cpp
  file_pager_test.cpp
  line_editor_test.cpp
  terminal_probe_test.cpp
  typed_before_the_door_test.cpp
)
vendaric_sources(test_sources tests/doorkit/line
  hangup_signals_test.cpp
  line_test.cpp
  scripted_line_test.cpp
)
vendaric_sources(test_sources tests/doorkit/screen
  ansi_codes_test.cpp
  colour_codes_test.cpp
  escape_tokenizer_test.cpp
  glyphs_test.cpp
  paint_equivalence_test.cpp
  painter_encoder_test.cpp
  painter_test.cpp
  screen_model_test.cpp
  screen_writer_test.cpp
  sequence_meaning_test.cpp
  teletype_painter_test.cpp
)
vendaric_sources(test_sources tests/e2e
  activity_log_e2e_test.cpp
  board_files_e2e_test.cpp
  board_relays_e2e_test.cpp
  boards_e2e_test.cpp
  caller_faults_e2e_test.cpp
  check_e2e_test.cpp
  cut_sweep_e2e_test.cpp
  drop_files_e2e_test.cpp
  file_faults_e2e_test.cpp
  hostile_caller_e2e_test.cpp
  kit_display_e2e_test.cpp
  line_feed_board_e2e_test.cpp
  many_nodes_e2e_test.cpp
  notify_e2e_test.cpp
  notify_test_e2e_test.cpp
  order_e2e_test.cpp
  order_log_e2e_test.cpp
  orders_e2e_test.cpp
  orders_new_e2e_test.cpp
  probe_timing_e2e_test.cpp
  process_e2e_test.cpp
  real_terminals_e2e_test.cpp
  screens_e2e_test.cpp
  seal_tool_e2e_test.cpp
  sealing_e2e_test.cpp
  startup_e2e_test.cpp
  sweep_checks_test.cpp
  sysop_start_e2e_test.cpp
  sysop_tools_e2e_test.cpp
  terminal_e2e_test.cpp
  untrusted_files_e2e_test.cpp
)
vendaric_sources(test_sources tests/errors
  error_trap_test.cpp
)
vendaric_sources(test_sources tests/ordering
  card_answer_test.cpp
  card_number_test.cpp
  order_form_test.cpp
  order_log_file_test.cpp
  order_log_test.cpp
  order_notify_test.cpp
  record_json_test.cpp
  record_layout_test.cpp
  record_reader_test.cpp
  sealed_box_test.cpp
)
vendaric_sources(test_sources tests/screens
  department_menu_test.cpp
  example_shop_test.cpp
  main_menu_test.cpp
  menu_frame_test.cpp
  menu_vterm_test.cpp
  screen_locations_test.cpp
  support_screen_test.cpp
)
vendaric_sources(test_sources tests/startup
  config_reader_test.cpp
  opening_screen_vterm_test.cpp
  ordering_trust_test.cpp
)
vendaric_sources(test_sources tests/tools
  check_config_test.cpp
  new_shop_test.cpp
  orders_print_test.cpp
  orders_tool_test.cpp
  sealed_orders_test.cpp
  show_test.cpp
  sysop_tools_test.cpp
)

# The fuzz targets (VENDARIC_FUZZ), one program per *_fuzz.cpp, and the helpers
# they drive the door with, without the test framework.
vendaric_sources(fuzz_sources tests/fuzz
  ansi_file_fuzz.cpp
  call_fuzz.cpp
  catalogue_fuzz.cpp
  config_reader_fuzz.cpp
  drop_file_fuzz.cpp
  key_decoder_fuzz.cpp
  line_input_fuzz.cpp
  order_log_fuzz.cpp
  order_log_masking_fuzz.cpp
  sealed_card_fuzz.cpp
  telnet_fuzz.cpp
)
vendaric_sources(fuzz_support_sources tests/fuzz
  fuzz_support.cpp
)
vendaric_sources(fuzz_support_sources tests/support
  fake_door_kit.cpp
  kit_session.cpp
  metered_line.cpp
  pty_session.cpp
  temp_folder.cpp
)

# `make bench`, the program vendaric_bench, with the test helpers it drives the
# door through.
vendaric_sources(bench_sources bench
  bench_main.cpp
  orders_bench.cpp
  sealing_bench.cpp
)
vendaric_sources(bench_sources tests/support
  kit_session.cpp
  metered_line.cpp
  pty_session.cpp
  scripted_session.cpp
  temp_folder.cpp
)
