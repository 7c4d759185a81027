// eslint's rules for the web page's scripts (npm run lint; scripts/test.sh runs it). The layout
// is prettier's (.prettierrc.json), so no rule here is about layout.
import js from "@eslint/js";
import globals from "globals";

export default [
  { ignores: ["build*/", "node_modules/"] },
  js.configs.recommended,
  {
    files: ["src/web/page/js/**/*.js"],
    languageOptions: {
      ecmaVersion: 2022,
      sourceType: "module",
      globals: { ...globals.browser },
    },
    rules: {
      eqeqeq: "error",
      "no-var": "error",
      "prefer-const": "error",
      "no-shadow": "error",
      "no-implicit-globals": "error",
      "no-unused-vars": ["error", { args: "after-used" }],
      curly: "error",
    },
  },
  {
    // The service worker, a classic script with the worker's globals; the build fills in its
    // first two constants.
    files: ["src/web/page/service-worker.js"],
    languageOptions: {
      ecmaVersion: 2022,
      sourceType: "script",
      globals: { ...globals.serviceworker },
    },
    rules: { eqeqeq: "error", "prefer-const": "error", curly: "error" },
  },
  {
    // The tests' scripts, which a test hands the page to run in it: each is one function
    // expression that the test calls with what it needs.
    files: ["tests/**/*.js"],
    languageOptions: {
      ecmaVersion: 2022,
      sourceType: "script",
      globals: { ...globals.browser },
    },
    rules: {
      eqeqeq: "error",
      "no-var": "error",
      "prefer-const": "error",
      "no-shadow": "error",
      "no-unused-vars": ["error", { args: "after-used" }],
      curly: "error",
    },
  },
  {
    files: ["bench/web/floor/**/*.js"],
    languageOptions: {
      ecmaVersion: 2022,
      sourceType: "script",
      globals: { ...globals.browser },
    },
  },
  {
    files: ["eslint.config.mjs"],
    languageOptions: { sourceType: "module", globals: { ...globals.node } },
  },
];
